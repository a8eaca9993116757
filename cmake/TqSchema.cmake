# tq_proto_set(NAME name ROOT dir [CPP] [INCLUDE_IMPORTS] [IMPORT_ROOTS dir...])
#
# Builds, from every .proto under ROOT:
#  - tq_descset_<name>: an object library embedding one FileDescriptorSet with
#    its symbol index, served by tq::schema::Pool();
#  - with CPP, tq_proto_<name>: a static library of protoc's LITE C++ classes
#    (no gRPC stubs); only the classes a binary names get linked, every other
#    type is served by the descriptor set;
#  - with CPP, tq_proto_<name>_options: the files that declare option
#    extensions and what they import, full runtime as protoc requires, always
#    linked so that option extensions are registered.
# A set other than "api" registers itself with the pool when linked in.
function(tq_proto_set)
  cmake_parse_arguments(P "CPP;INCLUDE_IMPORTS" "NAME;ROOT" "IMPORT_ROOTS" ${ARGN})
  file(GLOB_RECURSE abs_files CONFIGURE_DEPENDS ${P_ROOT}/*.proto)
  list(SORT abs_files)
  set(files "")
  foreach(f IN LISTS abs_files)
    file(RELATIVE_PATH rel ${P_ROOT} ${f})
    list(APPEND files ${rel})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/proto_${P_NAME})
  set(listing ${out}/files.txt)
  list(JOIN files "\n" listing_text)
  file(CONFIGURE OUTPUT ${listing} CONTENT "${listing_text}\n")

  set(include_args -I ${P_ROOT})
  set(protoc_includes -I${P_ROOT})
  foreach(r IN LISTS P_IMPORT_ROOTS)
    list(APPEND include_args -I ${r})
    list(APPEND protoc_includes -I${r})
  endforeach()
  set(imports_flag "")
  if(P_INCLUDE_IMPORTS)
    set(imports_flag --include-imports)
  endif()

  # Descriptor set and index.
  set(desc ${out}/${P_NAME}.desc)
  set(index_cc ${out}/${P_NAME}_descdb.cc)
  add_custom_command(
    OUTPUT ${desc} ${index_cc}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/schema/gen_descdb.py
            $<TARGET_FILE:protobuf::protoc> ${P_NAME} ${desc} ${index_cc} ${listing}
            ${imports_flag} ${include_args}
    DEPENDS ${abs_files} ${listing} ${CMAKE_SOURCE_DIR}/tools/schema/gen_descdb.py protobuf::protoc
    COMMENT "Embedding descriptor set ${P_NAME}"
    VERBATIM)
  add_library(tq_descset_${P_NAME} OBJECT ${index_cc})
  set_source_files_properties(${index_cc} PROPERTIES OBJECT_DEPENDS ${desc})
  target_compile_options(tq_descset_${P_NAME} PRIVATE -g0)

  if(NOT P_CPP)
    return()
  endif()

  # Copies with the runtime option injected, then one protoc run per file.
  set(copies ${out}/src)
  set(gen ${out}/cpp)
  set(copy_files "")
  foreach(rel IN LISTS files)
    list(APPEND copy_files ${copies}/${rel})
  endforeach()
  add_custom_command(
    OUTPUT ${copy_files}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/schema/prepare_protos.py
            ${P_ROOT} ${copies} ${listing}
    DEPENDS ${abs_files} ${listing} ${CMAKE_SOURCE_DIR}/tools/schema/prepare_protos.py
    COMMENT "Preparing schema copies of ${P_NAME}"
    VERBATIM)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/schema/prepare_protos.py
            --list-full ${P_ROOT} ${listing}
    OUTPUT_VARIABLE full_files COMMAND_ERROR_IS_FATAL ANY)
  set(srcs "")
  set(full_srcs "")
  foreach(rel IN LISTS full_files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${P_ROOT}/${rel})
  endforeach()
  foreach(rel IN LISTS files)
    string(REGEX REPLACE "\\.proto$" "" base "${rel}")
    set(outs ${gen}/${base}.pb.cc ${gen}/${base}.pb.h)
    add_custom_command(
      OUTPUT ${outs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
      COMMAND protobuf::protoc -I${copies} ${protoc_includes} --cpp_out=${gen}
              --dependency_out=${gen}/${base}.d ${copies}/${rel}
      DEPENDS ${copies}/${rel} protobuf::protoc
      DEPFILE ${gen}/${base}.d
      VERBATIM)
    if(rel IN_LIST full_files)
      list(APPEND full_srcs ${outs})
    else()
      list(APPEND srcs ${outs})
    endif()
  endforeach()
  if(full_srcs)
    add_library(tq_proto_${P_NAME}_options OBJECT ${full_srcs})
    target_include_directories(tq_proto_${P_NAME}_options SYSTEM PUBLIC ${gen})
    target_link_libraries(tq_proto_${P_NAME}_options PUBLIC protobuf::libprotobuf)
    target_compile_options(tq_proto_${P_NAME}_options PRIVATE -g0 -w)
  endif()
  add_library(tq_proto_${P_NAME} STATIC ${srcs})
  target_include_directories(tq_proto_${P_NAME} SYSTEM PUBLIC ${gen})
  target_link_libraries(tq_proto_${P_NAME} PUBLIC protobuf::libprotobuf)
  if(full_srcs)
    # The option files' objects go on every consumer's link line, outside the archive.
    add_dependencies(tq_proto_${P_NAME} tq_proto_${P_NAME}_options)
    target_link_libraries(tq_proto_${P_NAME} INTERFACE $<TARGET_OBJECTS:tq_proto_${P_NAME}_options>)
  endif()
  # -fpermissive: a nested message may share its parent's name (valid in the schema, not in C++).
  target_compile_options(tq_proto_${P_NAME} PRIVATE -g0 -w -fpermissive)
  target_precompile_headers(tq_proto_${P_NAME} PRIVATE
    <google/protobuf/io/coded_stream.h> <google/protobuf/arena.h> <google/protobuf/arenastring.h>
    <google/protobuf/generated_message_util.h> <google/protobuf/metadata_lite.h>
    <google/protobuf/message_lite.h> <google/protobuf/repeated_field.h>
    <google/protobuf/extension_set.h> <google/protobuf/map.h> <google/protobuf/map_entry_lite.h>
    <google/protobuf/map_field_lite.h> <google/protobuf/generated_enum_util.h>
    <google/protobuf/wire_format_lite.h> <google/protobuf/io/zero_copy_stream_impl_lite.h>
    <google/protobuf/descriptor.pb.h> <google/protobuf/any.pb.h>
    <google/protobuf/timestamp.pb.h> <google/protobuf/duration.pb.h>
    <google/protobuf/field_mask.pb.h>)
endfunction()
