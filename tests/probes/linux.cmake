# The block source starts the clean-out worker of this build.
target_compile_definitions(block_probe PRIVATE OZM_TEST_WORKER="$<TARGET_FILE:ozmirel-worker>")

# Locales built into the build folder, so the tests need no change to the machine's own.
set(locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
add_test(NAME separator_locales
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/make_locales.sh ${locales}
          ru_RU.UTF-8 ru_RU.KOI8-R ru_RU.CP1251 fr_FR.ISO-8859-1 de_DE.UTF-8 en_US.UTF-8)
set_tests_properties(separator_locales PROPERTIES FIXTURES_SETUP locales)
add_test(NAME separator_probe_locales
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_separator.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/separator_probe.cases ${locales} $<TARGET_FILE:separator_probe>)
set_tests_properties(separator_probe_locales PROPERTIES FIXTURES_REQUIRED locales)
