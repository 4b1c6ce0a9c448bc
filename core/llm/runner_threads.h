// How many threads the model runner computes with: the machine's physical cores (hyperthread
// siblings count once) that this process may run on, or LLAMA_ARG_THREADS where the user set
// llama.cpp's own variable. More threads than cores only make llama.cpp's workers wait on each
// other.
#pragma once

namespace vantu::llm {

// At least 1. Thread-safe.
int runner_threads();

}  // namespace vantu::llm
