# Warnings as errors, and floating point exactly as the interpreter does it.
option(VANTOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(vantor_strict target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /permissive- /utf-8 /fp:precise /EHsc)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
            -Wold-style-cast -Wcast-align -Woverloaded-virtual -Werror
            -ffp-contract=off -fno-fast-math)
        if(MINGW)
            # A host has no MinGW runtime DLLs: libgcc, libstdc++ and
            # winpthread go into each binary. Their archives carry debug
            # sections and symbols, which no Windows tool reads: an optimised
            # build leaves both out. No link time in the PE header, so that
            # two builds of the same sources give the same bytes.
            target_link_options(${target} PRIVATE -static -Wl,--no-insert-timestamp
                $<$<NOT:$<CONFIG:Debug,RelWithDebInfo>>:-s>)
        endif()
        if(VANTOR_SANITIZE)
            target_compile_options(${target} PRIVATE
                -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
            target_link_options(${target} PRIVATE -fsanitize=address,undefined)
        endif()
    endif()
endfunction()
