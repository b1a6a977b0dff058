# Finds Veltra's dependencies: Debian packages through their CMake packages, and the pieces that
# scripts/setup built into the dependency cache through .deps/paths.cmake.

set(VELTRA_DEPS_PATHS ${PROJECT_SOURCE_DIR}/.deps/paths.cmake)
if(NOT EXISTS ${VELTRA_DEPS_PATHS})
  message(FATAL_ERROR "${VELTRA_DEPS_PATHS} is missing: run scripts/setup first")
endif()
include(${VELTRA_DEPS_PATHS})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELTRA_DEPS_PATHS})

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(GTest REQUIRED)

# SQLite, built from the amalgamation; older releases lack what the schema relies on.
set(VELTRA_SQLITE_MIN_VERSION 3046000)
file(STRINGS ${VELTRA_DEP_SQLITE}/include/sqlite3.h sqlite_version_line
     REGEX "^#define SQLITE_VERSION_NUMBER +[0-9]+")
string(REGEX REPLACE "^#define SQLITE_VERSION_NUMBER +([0-9]+).*" "\\1" sqlite_version_number "${sqlite_version_line}")
if(NOT sqlite_version_number OR sqlite_version_number LESS VELTRA_SQLITE_MIN_VERSION)
  message(FATAL_ERROR "SQLite in ${VELTRA_DEP_SQLITE} is version ${sqlite_version_number}; "
                      "Veltra needs ${VELTRA_SQLITE_MIN_VERSION} or newer (update deps/manifest)")
endif()
add_library(veltra_sqlite3 STATIC IMPORTED GLOBAL)
set_target_properties(veltra_sqlite3 PROPERTIES
  IMPORTED_LOCATION ${VELTRA_DEP_SQLITE}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${VELTRA_DEP_SQLITE}/include
  INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS};m")
add_library(SQLite::SQLite3 ALIAS veltra_sqlite3)

# The sqlite-vec extension is loaded at run time; code finds it through this path.
set(VELTRA_SQLITE_VEC_LIBRARY ${VELTRA_DEP_SQLITE_VEC}/lib/vec0.so)
