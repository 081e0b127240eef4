# The user guide as it is installed: its example files are named in the
# folder they were installed in, not in the sources' examples/. Included at
# install time with GUIDE (the guide of the sources), STAGING (the folder to
# write the installed guide in) and VELUTRA_DOC_PATH (the documentation
# folder of the installed copy, prefix included).
file(READ "${GUIDE}" text)

# The sentence that names both places keeps the installed one alone,
# however its lines are wrapped.
set(both "in `examples/` of the sources, or in `/usr/share/doc/velutradesk/examples/` once the Debian package is installed")
string(REPLACE "." "\\." pattern "${both}")
string(REPLACE " " "[ \n]+" pattern "${pattern}")
string(REGEX REPLACE "${pattern}" "in `@DOC@/examples/`" text "${text}")
# The files named in the sources' folder, and the folder the Debian package
# installs them in (the prefix may be another).
string(REPLACE "`examples/" "`@DOC@/examples/" text "${text}")
string(REPLACE "/usr/share/doc/velutradesk/examples/" "@DOC@/examples/" text "${text}")
string(REPLACE "@DOC@" "${VELUTRA_DOC_PATH}" text "${text}")

file(WRITE "${STAGING}/guide.md" "${text}")
file(INSTALL "${STAGING}/guide.md" DESTINATION "${VELUTRA_DOC_PATH}/docs")
