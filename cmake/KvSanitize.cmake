# KV_SANITIZE: every target of the tree with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer. Undefined behaviour stops the program at the first report, as
# a memory error does, so that no report can pass unnoticed in a test run.
if(KV_SANITIZE)
  set(KV_SANITIZE_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_compile_options(${KV_SANITIZE_FLAGS})
  add_link_options(${KV_SANITIZE_FLAGS})
endif()
