# What keeps a cold build of everything (the sanitizer build with every test) short:
# a faster linker, and the Qt headers parsed once per combination of Qt modules
# instead of once per source file. Neither changes what is compiled or how.

# ---- The linker ----
# Some 300 programs are linked, each against the libraries with their debug
# information; lld links them several times faster than the default GNU ld.
option(MESHLOOK_LLD "Link with lld where the compiler accepts it" ON)
if(MESHLOOK_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MESHLOOK_HAVE_LLD)
  if(MESHLOOK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "lld not found: linking with the default linker (scripts/install-deps.sh installs lld)")
  endif()
endif()

# ---- Precompiled headers ----
# Each target that uses Qt takes the precompiled headers of its own set of Qt modules
# (with the definitions and options they hand on): one is built per set and shared by every
# target of that set, so the 200 test programs share a handful. A target sees in its
# precompiled header only the modules it links anyway, so the layers' walls stand: a
# library without Qt Widgets gets no widget header. Targets are picked up once every
# folder has added its own (a deferred call), so a new library, test or program needs
# nothing here. The precompiled header is included ahead of every source of the
# target, so Qt's keyword macros (slots, signals, emit) reach sources that include no
# Qt header themselves: plain C-style code that uses those words as names is kept
# out with MESHLOOK_NO_PCH on its target or its folder (inherited by subfolders).
# Measured and checked with gcc only; clang (the fuzzing build) refuses a shared
# precompiled header outright on a definition that differs, where gcc falls back to
# reading the headers, so it is off there unless asked for.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  option(MESHLOOK_PCH "Precompile the Qt headers shared by the targets" ON)
else()
  option(MESHLOOK_PCH "Precompile the Qt headers shared by the targets" OFF)
endif()
define_property(DIRECTORY PROPERTY MESHLOOK_NO_PCH INHERITED
  BRIEF_DOCS "Targets of this folder and its subfolders take no precompiled header"
  FULL_DOCS "Set where sources use Qt's keyword macros (slots, signals, emit) as plain names.")

# The headers of each module worth precompiling: the ones most sources include.
# Test programs take <QtTest> whole (they include it), which holds all of Qt Core.
set(_MESHLOOK_PCH_Core
  <QObject> <QString> <QByteArray> <QList> <QVector> <QHash> <QMap> <QSet> <QVariant>
  <QStringList> <QDateTime> <QElapsedTimer> <QFile> <QFileInfo> <QDir> <QTimer> <QThread>
  <QMutex> <QMutexLocker> <QPointer> <QDebug> <QCoreApplication>
  <memory> <functional> <algorithm> <vector> <string> <atomic> <mutex> <cstring> <cstdint>)
set(_MESHLOOK_PCH_Test <QtTest> <QSignalSpy> <QTemporaryDir>)
set(_MESHLOOK_PCH_Gui <QImage> <QPixmap> <QPainter> <QColor> <QFont> <QIcon> <QKeyEvent>)
set(_MESHLOOK_PCH_Widgets
  <QWidget> <QDialog> <QLabel> <QPushButton> <QTableWidget> <QTreeWidget> <QHeaderView>
  <QLineEdit> <QCheckBox> <QRadioButton> <QComboBox> <QMessageBox> <QBoxLayout>
  <QApplication>)

# Collects, into <modules_var> and <defs_var>, the Qt modules a target's sources are
# compiled against (reached through usage requirements, not link-only) and the
# definitions and options that come with its libraries.
function(_meshlook_pch_walk item modules_var defs_var seen_var)
  set(modules ${${modules_var}})
  set(defs ${${defs_var}})
  set(seen ${${seen_var}})
  if(item MATCHES "^\\$<" OR item IN_LIST seen)
    return()
  endif()
  if(NOT TARGET ${item})
    if(item MATCHES "::")
      # An imported target of another folder, not seen from here: what it hands on
      # is unknown, so the target gets no shared precompiled header. Import it
      # GLOBAL (pkg_check_modules(... IMPORTED_TARGET GLOBAL ...)) to give it one.
      set(${seen_var} ${seen} "<unknown:${item}>" PARENT_SCOPE)
    endif()
    return()
  endif()
  list(APPEND seen ${item})
  get_target_property(aliased ${item} ALIASED_TARGET)
  if(aliased)
    set(item ${aliased})
  endif()
  if(item MATCHES "^Qt5::(.+)$")
    list(APPEND modules ${CMAKE_MATCH_1})
  endif()
  # Every definition and option a target hands on reaches the headers' parse (e.g.
  # -D_REENTRANT from a pkg-config library), and the compiler refuses a precompiled
  # header built without them.
  get_target_property(idefs ${item} INTERFACE_COMPILE_DEFINITIONS)
  foreach(d IN LISTS idefs)
    if(d)
      list(APPEND defs "-D${d}")
    endif()
  endforeach()
  get_target_property(iopts ${item} INTERFACE_COMPILE_OPTIONS)
  foreach(o IN LISTS iopts)
    if(o)
      list(APPEND defs "${o}")
    endif()
  endforeach()
  get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
  foreach(l IN LISTS links)
    if(l)
      _meshlook_pch_walk(${l} modules defs seen)
    endif()
  endforeach()
  set(${modules_var} ${modules} PARENT_SCOPE)
  set(${defs_var} ${defs} PARENT_SCOPE)
  set(${seen_var} ${seen} PARENT_SCOPE)
endfunction()

function(_meshlook_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _meshlook_pch_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_meshlook_apply_pch)
  if(NOT MESHLOOK_PCH)
    return()
  endif()
  _meshlook_pch_targets(${PROJECT_SOURCE_DIR} targets)
  set(stub ${CMAKE_BINARY_DIR}/pch/meshlook_pch.cpp)
  file(WRITE ${stub}.in "// The precompiled headers' own source: nothing to compile.\n")
  configure_file(${stub}.in ${stub} COPYONLY)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(skip ${t} MESHLOOK_NO_PCH)
    get_target_property(tdir ${t} SOURCE_DIR)
    get_property(dirskip DIRECTORY ${tdir} PROPERTY MESHLOOK_NO_PCH)
    if(dirskip)
      set(skip ON)
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(skip OR own OR reuse)
      continue()
    endif()
    set(modules)
    set(defs)
    set(seen)
    get_target_property(links ${t} LINK_LIBRARIES)
    foreach(l IN LISTS links)
      if(l)
        _meshlook_pch_walk(${l} modules defs seen)
      endif()
    endforeach()
    # A target's own definitions are its own business (data paths and the like),
    # except Qt's switches, which change what the Qt headers declare.
    get_target_property(owndefs ${t} COMPILE_DEFINITIONS)
    foreach(d IN LISTS owndefs)
      if(d MATCHES "^QT_")
        list(APPEND defs "-D${d}")
      endif()
    endforeach()
    if(seen MATCHES "<unknown:([^>]*)>")
      message(STATUS "${t}: no precompiled header (${CMAKE_MATCH_1} is not visible from the top folder)")
      continue()
    endif()
    if(NOT "Core" IN_LIST modules)
      continue() # no Qt: plain C++ whose few headers are cheap
    endif()
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    list(REMOVE_DUPLICATES defs)
    list(SORT defs)
    string(MD5 hash "${modules}|${defs}")
    string(SUBSTRING ${hash} 0 8 hash)
    list(JOIN modules "_" name)
    set(donor meshlook_pch_${name}_${hash})
    if(NOT TARGET ${donor})
      add_library(${donor} OBJECT ${stub})
      set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      foreach(m IN LISTS modules)
        target_link_libraries(${donor} PRIVATE Qt5::${m})
      endforeach()
      foreach(d IN LISTS defs)
        if(d MATCHES "^-D(.*)$")
          target_compile_definitions(${donor} PRIVATE ${CMAKE_MATCH_1})
        else()
          target_compile_options(${donor} PRIVATE ${d})
        endif()
      endforeach()
      target_compile_options(${donor} PRIVATE ${MESHLOOK_WARNINGS})
      set(headers ${_MESHLOOK_PCH_Core})
      foreach(m Test Gui Widgets)
        if(m IN_LIST modules)
          list(APPEND headers ${_MESHLOOK_PCH_${m}})
        endif()
      endforeach()
      target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    if(type STREQUAL "EXECUTABLE")
      # A program's moc output is mostly included by its own source, which leaves the
      # generated collection file empty; loading the header there would cost more
      # than it saves.
      get_target_property(bindir ${t} BINARY_DIR)
      set_source_files_properties(${bindir}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_dependencies(${t} ${donor})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _meshlook_apply_pch)
