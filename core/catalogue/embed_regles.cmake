# Turns catalogue/regles.json into a C++ header of constants, so that the core applies the very rules the
# interface imports: an object becomes a namespace, a number a `long long`, a text a `std::string_view`, a list
# of texts a `std::array<std::string_view, N>`. Members whose name starts with "_" are notes and are left out.
# Usage: cmake -DINPUT=... -DOUTPUT=... -P embed_regles.cmake
file(READ "${INPUT}" racine)

function(emettre json indentation sortie)
  set(texte "")
  string(JSON n LENGTH "${json}")
  if(n GREATER 0)
    math(EXPR dernier "${n} - 1")
    foreach(i RANGE ${dernier})
      string(JSON cle MEMBER "${json}" ${i})
      if(cle MATCHES "^_")
        continue()
      endif()
      string(JSON type TYPE "${json}" "${cle}")
      string(JSON valeur GET "${json}" "${cle}")
      if(type STREQUAL "OBJECT")
        emettre("${valeur}" "${indentation}  " interieur)
        string(APPEND texte "${indentation}namespace ${cle} {\n${interieur}${indentation}}  // namespace ${cle}\n")
      elseif(type STREQUAL "NUMBER")
        string(APPEND texte "${indentation}inline constexpr long long ${cle} = ${valeur};\n")
      elseif(type STREQUAL "STRING")
        string(APPEND texte "${indentation}inline constexpr std::string_view ${cle} = R\"regle(${valeur})regle\";\n")
      elseif(type STREQUAL "ARRAY")
        string(JSON m LENGTH "${json}" "${cle}")
        set(elements "")
        math(EXPR fin "${m} - 1")
        foreach(j RANGE ${fin})
          string(JSON element GET "${json}" "${cle}" ${j})
          string(APPEND elements "R\"regle(${element})regle\", ")
        endforeach()
        string(APPEND texte "${indentation}inline constexpr std::array<std::string_view, ${m}> ${cle} = {${elements}};\n")
      else()
        message(FATAL_ERROR "regles.json : ${cle} est de type ${type}, ni objet, ni nombre, ni texte, ni liste")
      endif()
    endforeach()
  endif()
  set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

emettre("${racine}" "" corps)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#pragma once\n#include <array>\n#include <string_view>\n\n"
  "namespace domelia::regles {\n${corps}}  // namespace domelia::regles\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
