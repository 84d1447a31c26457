// The source of the target that makes the tests' precompiled header
// (cmake/Orbelix.cmake, orbx_test_code).
