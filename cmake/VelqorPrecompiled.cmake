# Precompiled headers for the targets that parse the same large headers in every file: the window
# libraries (Qt Widgets) and the test programs (GoogleTest, and Qt Widgets for the window tests).
# Each group shares one precompiled header made by its first target; a header is only reused by
# targets compiled with the same options (position-independent or not, Qt's definitions), so a
# group holds only such targets. Only system headers go in: the project's own headers change too
# often to be worth it. Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to build without.
#
# ccache caches such compiles only when told that the header's definitions and time macros may be
# ignored; the targets' compiler launcher says so.

set(VELQOR_PCH_STD_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <thread> <utility> <vector>)
set(VELQOR_PCH_QT_HEADERS
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QLabel>
  <QLineEdit> <QMenu> <QPointer> <QPushButton> <QString> <QTimer> <QToolButton> <QTreeWidget>
  <QVBoxLayout> <QWidget>)
set(VELQOR_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

function(velqor_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# velqor_share_pch(<host> HEADERS <headers...> USERS <targets...>)
# The host makes the precompiled header of those headers; the users reuse it.
function(velqor_share_pch host)
  cmake_parse_arguments(P "" "" "HEADERS;USERS" ${ARGN})
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  target_precompile_headers(${host} PRIVATE ${P_HEADERS})
  velqor_pch_launcher(${host})
  foreach(user IN LISTS P_USERS)
    # A window area that is not part of this build has no target.
    if(NOT TARGET ${user})
      continue()
    endif()
    target_precompile_headers(${user} REUSE_FROM ${host})
    velqor_pch_launcher(${user})
  endforeach()
endfunction()

# Whether the target's compile options come with Qt Widgets' (through what it links publicly).
function(velqor_links_qt_widgets target out)
  set(pending ${target})
  set(seen)
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    # Named before the test for a target: Qt's targets are seen only where Qt was looked for.
    if(current STREQUAL "Qt6::Widgets")
      set(found TRUE)
      break()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      # What a static library links privately passes on no compile options.
      if(link AND NOT link MATCHES "^\\$<LINK_ONLY:" AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
