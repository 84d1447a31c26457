! Times gfortran's run-time on the work of bench_format_io: formatting one
! million F12.5 values and reading one million F12.5 fields, by internal
! write/read, one statement per value and one statement for the whole array.
program timing
  implicit none
  integer, parameter :: n = 1000000
  real(8), allocatable :: x(:), y(:)
  character(len=12), allocatable :: buf(:)
  integer(8) :: t0, t1, rate
  integer :: i, rep
  real(8) :: best(4), t
  allocate(x(n), y(n), buf(n))
  do i = 1, n
    x(i) = modulo(real(i - 1, 8) * 0.618033988749895d0, 1d0) * 2000d0 - 1000d0
  end do
  best = huge(1d0)
  do rep = 1, 5
    call system_clock(t0, rate)
    do i = 1, n
      write(buf(i), '(f12.5)') x(i)
    end do
    call system_clock(t1); t = real(t1 - t0, 8) / rate; best(1) = min(best(1), t)
    call system_clock(t0)
    do i = 1, n
      read(buf(i), '(f12.5)') y(i)
    end do
    call system_clock(t1); t = real(t1 - t0, 8) / rate; best(2) = min(best(2), t)
    call system_clock(t0)
    write(buf, '(f12.5)') x
    call system_clock(t1); t = real(t1 - t0, 8) / rate; best(3) = min(best(3), t)
    call system_clock(t0)
    read(buf, '(f12.5)') y
    call system_clock(t1); t = real(t1 - t0, 8) / rate; best(4) = min(best(4), t)
  end do
  if (any(abs(y - x) > 1d-5)) stop 'read back differs'
  write(*, '(a,f8.1,a)') 'write 1e6 F12.5, one statement each: ', best(1) * 1d3, ' ms'
  write(*, '(a,f8.1,a)') 'read  1e6 F12.5, one statement each: ', best(2) * 1d3, ' ms'
  write(*, '(a,f8.1,a)') 'write 1e6 F12.5, one array statement:', best(3) * 1d3, ' ms'
  write(*, '(a,f8.1,a)') 'read  1e6 F12.5, one array statement:', best(4) * 1d3, ' ms'
end program timing
