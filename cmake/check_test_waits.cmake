# cmake -DSOURCE_DIR=<tests> -P check_test_waits.cmake
# Fails on a test that waits on a task with a bare QCoro::waitFor: with the
# QCoro of Debian 12 it never returns when the task throws, and it waits for
# ever on a task that never ends. Tests wait through POS_AWAIT
# (support/task_outcome.h), which ends within the backstop and fails the test
# with the error's text.
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_test_waits: SOURCE_DIR is needed")
endif()

set(violations "")
file(GLOB_RECURSE sources LIST_DIRECTORIES false ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    # The checks' own samples of what they refuse.
    if(shown MATCHES "^layering/")
        continue()
    endif()
    file(STRINGS ${source} waits REGEX "QCoro::waitFor[ \t]*\\(")
    if(waits)
        list(LENGTH waits count)
        string(APPEND violations "\n  ${shown}: ${count} bare QCoro::waitFor (wait with POS_AWAIT)")
    endif()
endforeach()

if(violations)
    message(FATAL_ERROR "Tests that wait on a task without the backstop:${violations}")
endif()
