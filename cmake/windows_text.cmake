# Writes the text file IN to OUT for Windows users: every line ended by "\r\n", so that every
# editor and viewer of the system shows the lines, and, where the text holds anything beyond
# ASCII, the UTF-8 byte order mark first, without which Notepad before Windows 10 and Windows
# PowerShell read UTF-8 as the ANSI code page.
#   cmake -DIN=file -DOUT=file.txt -P windows_text.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(REGEX MATCH "[^\t\r\n -~]" beyond_ascii "${text}")
if(beyond_ascii)
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
file(WRITE "${OUT}" "${text}")
