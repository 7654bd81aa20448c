# Run by cmake --install: writes the desktop entry with Exec set to the installed program.
# Set before this runs: ORVANTA_DESKTOP_TEMPLATE, ORVANTA_BINDIR, ORVANTA_DATADIR.
if(IS_ABSOLUTE "${ORVANTA_BINDIR}")
  set(ORVANTA_INSTALLED_EXECUTABLE "${ORVANTA_BINDIR}/orvanta")
else()
  set(ORVANTA_INSTALLED_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/${ORVANTA_BINDIR}/orvanta")
endif()
# Inside the entry's quotes, these four characters take a backslash, itself escaped once more
# as the string value requires; a percent sign is doubled.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\\\\\1" quoted "${ORVANTA_INSTALLED_EXECUTABLE}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ORVANTA_INSTALLED_EXECUTABLE "${quoted}")

if(IS_ABSOLUTE "${ORVANTA_DATADIR}")
  set(applications "$ENV{DESTDIR}${ORVANTA_DATADIR}/applications")
else()
  set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ORVANTA_DATADIR}/applications")
endif()
configure_file("${ORVANTA_DESKTOP_TEMPLATE}" "${applications}/app.orvanta.Orvanta.desktop" @ONLY)
message(STATUS "Installing: ${applications}/app.orvanta.Orvanta.desktop")
