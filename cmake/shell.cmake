# The embedded front end (part of lumora_core) and the GTK/WebKitGTK window.

# Build-time tool: compresses every file of frontend/ into a generated source.
add_executable(embed_assets tools/embed_assets.cpp)
target_compile_options(embed_assets PRIVATE ${LUMORA_WARNINGS})
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

file(GLOB_RECURSE LUMORA_FRONTEND_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/frontend/*)
set(LUMORA_EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_files.cpp)
add_custom_command(
  OUTPUT ${LUMORA_EMBEDDED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${PROJECT_SOURCE_DIR}/frontend ${LUMORA_EMBEDDED_SOURCE}
  DEPENDS embed_assets ${LUMORA_FRONTEND_FILES}
  COMMENT "Embedding the front end"
  VERBATIM)
target_sources(lumora_core PRIVATE ${LUMORA_EMBEDDED_SOURCE})

if(LUMORA_BUILD_SHELL)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)

  # The only code that includes GTK or WebKit headers.
  file(GLOB LUMORA_SHELL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/gtk/*.cpp)
  add_library(lumora_shell STATIC ${LUMORA_SHELL_SOURCES})
  target_compile_options(lumora_shell PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(lumora_shell PUBLIC lumora_core PkgConfig::GTK3 PkgConfig::WEBKITGTK)

  add_executable(lumora-studio src/main.cpp)
  target_compile_options(lumora-studio PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(lumora-studio PRIVATE lumora_shell)
  install(TARGETS lumora-studio RUNTIME DESTINATION bin)
endif()
