# Read by cpack before it makes a package. The maintainer is the packager's: set at
# configure time (-DVOMPA_PACKAGE_MAINTAINER="Name <address>") or on cpack's command line
# (cpack -D VOMPA_PACKAGE_MAINTAINER=...), which wins.
if(NOT DEFINED VOMPA_PACKAGE_MAINTAINER)
  set(VOMPA_PACKAGE_MAINTAINER "${CPACK_VOMPA_PACKAGE_MAINTAINER}")
endif()
if(VOMPA_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "vompa: a package needs its maintainer: configure with "
                      "-DVOMPA_PACKAGE_MAINTAINER=\"Name <address>\"")
endif()
if(NOT VOMPA_PACKAGE_MAINTAINER MATCHES "^[^<>@]+ <[^<>@ ]+@([^<>@ ]+)>$")
  message(FATAL_ERROR "vompa: VOMPA_PACKAGE_MAINTAINER takes \"Name <address>\", "
                      "not \"${VOMPA_PACKAGE_MAINTAINER}\"")
endif()
if(CMAKE_MATCH_1 MATCHES "^localhost$|\\.localdomain$|^[^.]+$")
  message(FATAL_ERROR "vompa: the maintainer's address needs a host others can reach, "
                      "not \"${CMAKE_MATCH_1}\"")
endif()
set(CPACK_PACKAGE_CONTACT "${VOMPA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOMPA_PACKAGE_MAINTAINER}")
