# Zips the 32- and 64-bit Windows programs, each in a folder named for its kind, with a short
# read-me, as <OUTPUT>/pulsegrid-<VERSION>-windows.zip.
#   cmake -DVERSION=<v> -DPROGRAMS=<dir> -DREADME=<file> -DOUTPUT=<dir> -P WindowsZip.cmake
# PROGRAMS holds i686/pulsegrid.exe and x86_64/pulsegrid.exe, as scripts/windows.sh leaves them.
foreach(var VERSION PROGRAMS README OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WindowsZip.cmake needs -D${var}=...")
  endif()
endforeach()

set(name pulsegrid-${VERSION}-windows)
set(stage ${OUTPUT}/_windows_zip)
set(zip ${OUTPUT}/${name}.zip)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${zip})

set(archs i686 x86_64)
set(folders win32 win64)
foreach(arch folder IN ZIP_LISTS archs folders)
  set(exe ${PROGRAMS}/${arch}/pulsegrid.exe)
  if(NOT EXISTS ${exe})
    message(FATAL_ERROR "${exe} is missing: build it with `make windows` first")
  endif()
  file(COPY ${exe} DESTINATION ${stage}/${name}/${folder})
endforeach()

# Windows line ends, so that every editor there shows the lines.
file(READ ${README} text)
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${stage}/${name}/README.txt "${text}")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${name}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
file(REMOVE_RECURSE ${stage})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zipping ${name} failed")
endif()
message(STATUS "${zip}")
