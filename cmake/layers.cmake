# kl_layer(NAME [DEPS ...]): a static library kl_NAME made of every .cpp file
# in the calling directory, with the project root on the include path.
# A layer without sources yet is an interface library, so that the layers
# above it can already name it.
function(kl_layer name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(kl_${name} STATIC ${srcs})
    target_include_directories(kl_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(kl_${name} PUBLIC ${ARGN})
  else()
    add_library(kl_${name} INTERFACE)
    target_include_directories(kl_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(kl_${name} INTERFACE ${ARGN})
  endif()
endfunction()
