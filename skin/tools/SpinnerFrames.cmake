# Renders the installing animation: one SVG drawing turned a little further
# for every frame. The drawing carries the group transform "rotate(0 80 80)";
# frame i replaces it with rotate(i * 360 / COUNT), so the last frame leads
# smoothly into the first.
#
#   cmake -DRSVG=<rsvg-convert> -DSOURCE=<drawing.svg> -DOUTPUT_DIR=<dir> -DCOUNT=24
#         -P SpinnerFrames.cmake
# writes <dir>/000.png ... <dir>/023.png, and each frame again at every zoom
# of -DZOOMS="1.5=@1.5x;2=@2x" (zoom=suffix) as <dir>/000@2x.png ...
foreach(required RSVG SOURCE OUTPUT_DIR COUNT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "SpinnerFrames.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${SOURCE}" drawing)
set(pivot "rotate(0 80 80)")
string(FIND "${drawing}" "${pivot}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} has no group turned by \"${pivot}\"")
endif()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
math(EXPR last "${COUNT} - 1")
foreach(i RANGE 0 ${last})
  math(EXPR angle "${i} * 360 / ${COUNT}")
  string(REPLACE "${pivot}" "rotate(${angle} 80 80)" frame "${drawing}")
  string(LENGTH "00${i}" width)
  math(EXPR start "${width} - 3")
  string(SUBSTRING "00${i}" ${start} 3 number)
  set(frame_svg "${OUTPUT_DIR}/${number}.svg")
  file(WRITE "${frame_svg}" "${frame}")
  execute_process(COMMAND "${RSVG}" -f png -o "${OUTPUT_DIR}/${number}.png" "${frame_svg}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert could not render frame ${number}")
  endif()
  foreach(zoom_suffix ${ZOOMS})
    string(REPLACE "=" ";" pair "${zoom_suffix}")
    list(GET pair 0 zoom)
    list(GET pair 1 suffix)
    execute_process(COMMAND "${RSVG}" -f png -z ${zoom} -o "${OUTPUT_DIR}/${number}${suffix}.png"
                            "${frame_svg}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "rsvg-convert could not render frame ${number} at ${zoom}x")
    endif()
  endforeach()
  file(REMOVE "${frame_svg}")
endforeach()
