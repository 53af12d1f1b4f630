# cmake -DREADME=... -DOUTPUT=... -P HostGuide.cmake: the README's "Using rodadev-host" section
# with its subsections, up to the next section of the same level.
file(READ ${README} text)
string(FIND "${text}" "\n## Using rodadev-host" start)
if(start LESS 0)
  message(FATAL_ERROR "${README} has no section \"Using rodadev-host\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "\n## " end)
string(SUBSTRING "${rest}" 0 ${end} guide)
file(WRITE ${OUTPUT} "${guide}\n")
