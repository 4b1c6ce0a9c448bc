#!/usr/bin/env python3
"""Writes a GGUF model of the Qwen 3 architecture on Qwen's real vocabulary with random weights,
for running the real model runner where the shipped model is not at hand.

    make_random_model.py [--shape tiny|qwen3-4b|qwen3-1.7b|qwen3-0.6b] LLAMA_SOURCE OUTPUT

LLAMA_SOURCE is a llama.cpp source tree: its gguf-py package writes the file and its
models/ggml-vocab-qwen2.gguf gives the vocabulary (Qwen 3 shares Qwen 2's tokenizer).

tiny (the default), for tests: a few megabytes of layers, so the runner tokenises prompts,
evaluates them and constrains its answer exactly as it does with the shipped model, in a fraction
of a second. Its weights are random but for one choice: the output layer prefers the tokens that
close what the JSON grammar has opened (quotes, brackets, braces) and the end-of-text tokens.
Greedy decoding with random weights otherwise writes arrays and strings until the token limit,
cutting the JSON short; this way every answer the grammar allows ends early, whatever the
weights, and the grammar alone decides its shape.

qwen3-4b, for benchmarks: the shipped model's shape (36 layers, 2,560 wide, tied embeddings) in
float16, 8 GB; llama.cpp's llama-quantize turns it into the shipped Q4_K_M, so the runner's speed
and memory are the shipped model's, while its answers mean nothing.

qwen3-1.7b and qwen3-0.6b, for benchmarks: the smaller models of the same family (28 layers, 2,048
and 1,024 wide, tied embeddings), to weigh their speed against the shipped model's.
"""

import argparse
import os
import sys

import numpy as np

SHAPES = {
    "tiny": dict(embedding=64, layers=2, heads=4, kv_heads=2, head_size=16, feed_forward=128,
                 context=8192, rope_base=1000000.0, tied=False),
    "qwen3-4b": dict(embedding=2560, layers=36, heads=32, kv_heads=8, head_size=128,
                     feed_forward=9728, context=262144, rope_base=5000000.0, tied=True),
    "qwen3-1.7b": dict(embedding=2048, layers=28, heads=16, kv_heads=8, head_size=128,
                       feed_forward=6144, context=40960, rope_base=1000000.0, tied=True),
    "qwen3-0.6b": dict(embedding=1024, layers=28, heads=16, kv_heads=8, head_size=128,
                       feed_forward=3072, context=40960, rope_base=1000000.0, tied=True),
}
SEED = 20270103
CLOSERS = set('"]}')
OPENERS = set("[{:,")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--shape", choices=SHAPES, default="tiny")
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args()
    shape = SHAPES[args.shape]
    sys.path.insert(0, os.path.join(args.source, "gguf-py"))
    import gguf  # noqa: E402  (comes with the llama.cpp source)

    vocab = gguf.GGUFReader(os.path.join(args.source, "models", "ggml-vocab-qwen2.gguf"))
    tokens = vocab.fields["tokenizer.ggml.tokens"].contents()
    token_types = vocab.fields["tokenizer.ggml.token_type"].contents()
    end_ids = {i for i, t in enumerate(tokens) if t in ("<|endoftext|>", "<|im_end|>")}
    rng = np.random.default_rng(SEED)
    width = shape["embedding"]

    def noise(*dims: int) -> np.ndarray:
        return rng.normal(0.0, 0.02, dims).astype(np.float16)

    def embeddings() -> np.ndarray:
        # Every embedding of the tiny model carries the same large first component, so the
        # normalised hidden state always points the same way there and the output layer's first
        # column decides the ranking.
        out = noise(len(tokens), width)
        if not shape["tied"]:
            out[:, 0] = 1.0
        return out

    def output() -> np.ndarray:
        out = noise(len(tokens), width)
        out[:, 0] = 0.0
        for i, text in enumerate(tokens):
            if not text:
                continue
            if set(text) <= CLOSERS:
                out[i, 0] = 1.0
            elif set(text) <= CLOSERS | OPENERS:
                out[i, 0] = 0.5
            elif not text.strip("\u0120\u010a\u0109"):  # the byte-level forms of space, LF, TAB
                out[i, 0] = -1.0
        for i in end_ids:
            out[i, 0] = 2.0
        return out

    names = gguf.TENSOR_NAMES
    kind = gguf.MODEL_TENSOR
    ones = lambda n: (lambda: np.ones(n, np.float32))  # noqa: E731
    tensors = [(names[kind.TOKEN_EMBD], (len(tokens), width), np.float16, embeddings),
               (names[kind.OUTPUT_NORM], (width,), np.float32, ones(width))]
    if not shape["tied"]:
        tensors.append((names[kind.OUTPUT], (len(tokens), width), np.float16, output))
    q, kv, ff = shape["heads"] * shape["head_size"], shape["kv_heads"] * shape["head_size"], shape["feed_forward"]
    for layer in range(shape["layers"]):
        for part, dims in [(kind.ATTN_NORM, (width,)), (kind.ATTN_Q, (q, width)),
                           (kind.ATTN_K, (kv, width)), (kind.ATTN_V, (kv, width)),
                           (kind.ATTN_Q_NORM, (shape["head_size"],)),
                           (kind.ATTN_K_NORM, (shape["head_size"],)),
                           (kind.ATTN_OUT, (width, q)), (kind.FFN_NORM, (width,)),
                           (kind.FFN_GATE, (ff, width)), (kind.FFN_UP, (ff, width)),
                           (kind.FFN_DOWN, (width, ff))]:
            if len(dims) == 1:
                tensors.append((names[part].format(bid=layer), dims, np.float32, ones(dims[0])))
            else:
                tensors.append((names[part].format(bid=layer), dims, np.float16,
                                lambda dims=dims: noise(*dims)))

    partial = args.output + ".part"
    writer = gguf.GGUFWriter(partial, "qwen3")
    writer.add_name(f"vantu-random-qwen3-{args.shape}")
    writer.add_block_count(shape["layers"])
    writer.add_context_length(shape["context"])
    writer.add_embedding_length(width)
    writer.add_feed_forward_length(ff)
    writer.add_head_count(shape["heads"])
    writer.add_head_count_kv(shape["kv_heads"])
    writer.add_key_length(shape["head_size"])
    writer.add_value_length(shape["head_size"])
    writer.add_rope_freq_base(shape["rope_base"])
    writer.add_layer_norm_rms_eps(1e-6)
    writer.add_file_type(gguf.LlamaFileType.MOSTLY_F16)
    writer.add_tokenizer_model("gpt2")
    writer.add_tokenizer_pre("qwen2")
    writer.add_token_list(tokens)
    writer.add_token_types(token_types)
    writer.add_token_merges(vocab.fields["tokenizer.ggml.merges"].contents())
    writer.add_eos_token_id(tokens.index("<|im_end|>"))
    writer.add_pad_token_id(tokens.index("<|endoftext|>"))
    writer.add_bos_token_id(tokens.index("<|endoftext|>"))
    writer.add_add_bos_token(False)
    # The tensors are made one at a time as they are written, so the 4B shape never sits in memory.
    for name, dims, dtype, _ in tensors:
        writer.add_tensor_info(name + ".weight", dims, np.dtype(dtype), int(np.prod(dims)) * np.dtype(dtype).itemsize)
    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_ti_data_to_file()
    for _, _, _, make in tensors:
        writer.write_tensor_data(make())
    writer.close()
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
