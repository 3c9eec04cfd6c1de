# Module bundles built against the SDK header alone (plain C99):
#   nodlet_sdk_bundle(<target> NAME <Name> FOLDER <dir> SOURCES <files...>)
# makes <dir>/<Name>.bundle/Contents/Info.plist and
# <dir>/<Name>.bundle/Contents/<arch>-linux/<Name>.so.
function(nodlet_sdk_bundle target)
  cmake_parse_arguments(B "" "NAME;FOLDER" "SOURCES" ${ARGN})
  set(contents ${B_FOLDER}/${B_NAME}.bundle/Contents)
  add_library(${target} MODULE ${B_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/sdk)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${B_NAME}
    C_STANDARD 99
    C_STANDARD_REQUIRED ON
    C_EXTENSIONS OFF
    C_VISIBILITY_PRESET hidden
    UNITY_BUILD OFF
    LIBRARY_OUTPUT_DIRECTORY ${contents}/${CMAKE_SYSTEM_PROCESSOR}-linux)
  target_link_libraries(${target} PRIVATE m)
  file(MAKE_DIRECTORY ${contents})
  file(WRITE ${contents}/Info.plist
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "  <key>CFBundleExecutable</key>\n  <string>${B_NAME}</string>\n"
    "  <key>CFBundleIdentifier</key>\n  <string>com.tarvik.sdk.${B_NAME}</string>\n"
    "  <key>CFBundlePackageType</key>\n  <string>BNDL</string>\n"
    "</dict>\n</plist>\n")
endfunction()
