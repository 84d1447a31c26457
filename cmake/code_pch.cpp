// The source of the target that makes the modules' precompiled header
// (cmake/Orbelix.cmake, orbx_module).
