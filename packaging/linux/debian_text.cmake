# Text in the shapes Debian's files want.

# Words of `text` filled into lines of at most `width` characters, in `out` as a list.
function(mirzu_fill_lines text width out)
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    if(line STREQUAL "")
      set(line "${word}")
    else()
      string(LENGTH "${line} ${word}" length)
      if(length GREATER width)
        list(APPEND lines "${line}")
        set(line "${word}")
      else()
        string(APPEND line " ${word}")
      endif()
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    list(APPEND lines "${line}")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A paragraph list as lines of at most `width` characters, paragraphs apart by an empty line.
function(mirzu_fill_paragraphs paragraphs width out)
  set(text "")
  foreach(paragraph IN LISTS paragraphs)
    mirzu_fill_lines("${paragraph}" ${width} lines)
    list(JOIN lines "\n" lines)
    if(NOT text STREQUAL "")
      string(APPEND text "\n\n")
    endif()
    string(APPEND text "${lines}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A file's text as the body of a field in a Debian control-style file: each line indented by one
# space, an empty line written " .".
function(mirzu_control_body text out)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  # A second pass: the first one skips every other line of a run of empty lines.
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text made safe inside an XML element or attribute.
function(mirzu_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text made safe in a man page's running text: backslashes and hyphens escaped, and a line that
# would begin with a dot or a quote kept from being read as a request.
function(mirzu_roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
