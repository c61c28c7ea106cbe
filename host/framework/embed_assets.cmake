# Builds the front-end and turns it, with the fonts, into a compressed GResource
# source file. Run as: cmake -DWEB_DIR= -DFONT_DIR= -DOUT_DIR= -DCOMPILER= -P embed_assets.cmake
execute_process(COMMAND npm run build --silent WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "front-end build failed")
endif()

set(stage ${OUT_DIR}/stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(COPY ${WEB_DIR}/dist/ DESTINATION ${stage})
file(MAKE_DIRECTORY ${stage}/font)
foreach(font NotoSans-Regular NotoSans-Bold NotoSans-Italic NotoSans-BoldItalic NotoSansMono-Regular NotoSansMono-Bold)
  if(NOT EXISTS ${FONT_DIR}/${font}.ttf)
    message(FATAL_ERROR "font missing: ${FONT_DIR}/${font}.ttf (install fonts-noto-core and fonts-noto-mono)")
  endif()
  file(COPY ${FONT_DIR}/${font}.ttf DESTINATION ${stage}/font)
endforeach()

file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/quillet/assets\">\n")
foreach(f ${files})
  string(APPEND xml "    <file compressed=\"true\">${f}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE ${OUT_DIR}/assets.gresource.xml "${xml}")

execute_process(COMMAND ${COMPILER} --sourcedir=${stage} --generate-source --c-name=quillet_assets
                        --target=${OUT_DIR}/assets.c.new ${OUT_DIR}/assets.gresource.xml
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT_DIR}/assets.c.new ${OUT_DIR}/assets.c)
