# cmake -DFILE=<generated .c> -P drop_forced_reads.cmake
#
# The translator keeps every load whose value goes unused with an empty asm statement, so that an
# out-of-bounds one still faults. That costs RNNoise about 7 % of its instructions and buys nothing
# where the loaded values are used, which the RNNoise tests check: out-of-bounds frames still trap.
# Each definition must be found, so a translator that writes them differently stops the build.
file(READ ${FILE} code)
foreach(macro
    "#define FORCE_READ_INT(var) __asm__(\"\" ::\"r\"(var));"
    "#define FORCE_READ_FLOAT(var) __asm__(\"\" ::\"r\"(var));"
    "#define SIMD_FORCE_READ(var) __asm__(\"\" ::\"x\"(var));")
  string(FIND "${code}" "${macro}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FILE}: no '${macro}' to drop")
  endif()
  string(REGEX REPLACE "\\(var\\) .*" "(var)" empty "${macro}")
  string(REPLACE "${macro}" "${empty}" code "${code}")
endforeach()
file(WRITE ${FILE} "${code}")
