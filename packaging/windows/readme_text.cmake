# cmake -DSOURCE=README.md -DTEXT=README.txt -P readme_text.cmake: the README with the CR LF
# line ends of a Windows text file.
file(READ ${SOURCE} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
