# Warnings for the library's own code; third-party code is built without them.
function(zembo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
