# How the programs that start often bring what they run on: the C++ runtime
# carried privately, the detecting programs linked statically.

find_package(Threads REQUIRED)

# tw_link_runtime_privately(target)
#   A process that starts once per file pays for every library it loads: the
#   C++ runtime alone costs 0.55 ms of a 1.2 ms start here. The platform
#   library and the program carry their own copies of the runtime, hidden
#   from each other, and load none; nor libm, which the compiler names and
#   neither calls (--as-needed). Sanitizer runtimes want it shared.
function(tw_link_runtime_privately target)
	if(NOT TW_SANITIZE)
		target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
			-Wl,--exclude-libs,ALL -Wl,-Bsymbolic-functions -Wl,--gc-sections -Wl,--as-needed)
	endif()
endfunction()

# The libraries behind the detection, as archives. libarchive reads ZIP
# member names and the tar inside compressed streams, with the decompressors
# it needs (its ZIP reader also pulls in nettle).
find_library(EXPAT_STATIC_LIBRARY libexpat.a REQUIRED)
find_library(MAGIC_STATIC_LIBRARY libmagic.a REQUIRED)
find_library(LZMA_STATIC_LIBRARY liblzma.a REQUIRED)
find_library(BZ2_STATIC_LIBRARY libbz2.a REQUIRED)
find_library(Z_STATIC_LIBRARY libz.a REQUIRED)
find_library(ARCHIVE_STATIC_LIBRARY libarchive.a REQUIRED)
find_library(NETTLE_STATIC_LIBRARY libnettle.a REQUIRED)
find_library(ZSTD_STATIC_LIBRARY libzstd.a REQUIRED)
find_library(LZ4_STATIC_LIBRARY liblz4.a REQUIRED)

# tw_link_detection(target)
#   Links a program that detects: the detection, the platform's archive,
#   libmagic and the libraries behind them, all statically, and the C
#   library's threads (the detection service runs them). Such programs
#   start often (mimeset-alone whenever the detection service does not
#   answer, the service whenever it has ended), so nothing is loaded at each
#   start. The user lookup that glibc then warns of runs only when HOME is
#   unset, with the NSS modules of the glibc it was built on. Sanitizer
#   runtimes need the dynamic loader.
function(tw_link_detection target)
	target_link_libraries(${target} PRIVATE tailwright-detection-magic
		tailwright-detection-containers tailwright-detection
		tailwright-platform-archive
		${MAGIC_STATIC_LIBRARY} ${ARCHIVE_STATIC_LIBRARY} ${NETTLE_STATIC_LIBRARY}
		${ZSTD_STATIC_LIBRARY} ${LZ4_STATIC_LIBRARY} ${LZMA_STATIC_LIBRARY}
		${BZ2_STATIC_LIBRARY} ${Z_STATIC_LIBRARY} ${EXPAT_STATIC_LIBRARY} Threads::Threads)
	if(NOT TW_SANITIZE)
		target_link_options(${target} PRIVATE -static)
	endif()
endfunction()
