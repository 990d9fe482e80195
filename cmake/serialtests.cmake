# Read by ctest after the discovered tests. The hostile-number tests each
# start as many programs at once as there are cores: side by side they wait
# for each other's programs, so they take turns (other tests still run
# beside them).
foreach(test IN LISTS tests_mainwindow_TESTS)
  if(test MATCHES "/HostileNumbersTest[.]")
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK every_core)
  endif()
endforeach()
