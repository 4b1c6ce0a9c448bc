#!/usr/bin/env python3
"""Writes a tiny GGUF model of the Qwen 3 architecture with random weights, for tests that run the
real model runner: a few megabytes of layers on Qwen's real vocabulary, so the runner tokenises
prompts, evaluates them and constrains its answer exactly as it does with the shipped model, in a
fraction of a second.

    make_tiny_model.py LLAMA_SOURCE OUTPUT

LLAMA_SOURCE is a llama.cpp source tree: its gguf-py package writes the file and its
models/ggml-vocab-qwen2.gguf gives the vocabulary (Qwen 3 shares Qwen 2's tokenizer).

The weights are random but for one choice: the output layer prefers the tokens that close what the
JSON grammar has opened (quotes, brackets, braces) and the end-of-text tokens. Greedy decoding with
random weights otherwise writes arrays and strings until the token limit, cutting the JSON short;
this way every answer the grammar allows ends early, whatever the weights, and the grammar alone
decides its shape.
"""

import os
import sys

import numpy as np

EMBEDDING = 64
LAYERS = 2
HEADS = 4
KV_HEADS = 2
HEAD_SIZE = EMBEDDING // HEADS
FEED_FORWARD = 128
CONTEXT = 8192
SEED = 20270103
CLOSERS = set('"]}')
OPENERS = set('[{:,')


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: make_tiny_model.py LLAMA_SOURCE OUTPUT")
    source, output = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "gguf-py"))
    import gguf  # noqa: E402  (comes with the llama.cpp source)

    vocab = gguf.GGUFReader(os.path.join(source, "models", "ggml-vocab-qwen2.gguf"))
    tokens = vocab.fields["tokenizer.ggml.tokens"].contents()
    token_types = vocab.fields["tokenizer.ggml.token_type"].contents()
    end_ids = {i for i, t in enumerate(tokens) if t in ("<|endoftext|>", "<|im_end|>")}

    rng = np.random.default_rng(SEED)

    def noise(*shape: int) -> np.ndarray:
        return rng.normal(0.0, 0.02, shape).astype(np.float32)

    # Every embedding carries the same large first component, so the normalised hidden state
    # always points the same way there and the output layer's first column decides the ranking.
    embeddings = noise(len(tokens), EMBEDDING)
    embeddings[:, 0] = 1.0
    logits = noise(len(tokens), EMBEDDING)
    logits[:, 0] = 0.0
    for i, text in enumerate(tokens):
        if not text:
            continue
        if set(text) <= CLOSERS:
            logits[i, 0] = 1.0
        elif set(text) <= CLOSERS | OPENERS:
            logits[i, 0] = 0.5
        elif not text.strip("\u0120\u010a\u0109"):  # the byte-level forms of space, LF, TAB
            logits[i, 0] = -1.0
    for i in end_ids:
        logits[i, 0] = 2.0

    arch = "qwen3"
    names = gguf.TENSOR_NAMES
    tensor = gguf.MODEL_TENSOR
    partial = output + ".part"
    writer = gguf.GGUFWriter(partial, arch)
    writer.add_name("vantu-tiny-qwen3")
    writer.add_block_count(LAYERS)
    writer.add_context_length(CONTEXT)
    writer.add_embedding_length(EMBEDDING)
    writer.add_feed_forward_length(FEED_FORWARD)
    writer.add_head_count(HEADS)
    writer.add_head_count_kv(KV_HEADS)
    writer.add_key_length(HEAD_SIZE)
    writer.add_value_length(HEAD_SIZE)
    writer.add_rope_freq_base(1000000.0)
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

    writer.add_tensor(names[tensor.TOKEN_EMBD] + ".weight", embeddings.astype(np.float16))
    writer.add_tensor(names[tensor.OUTPUT_NORM] + ".weight", np.ones(EMBEDDING, np.float32))
    writer.add_tensor(names[tensor.OUTPUT] + ".weight", logits.astype(np.float16))
    for layer in range(LAYERS):
        def name(kind: "gguf.MODEL_TENSOR") -> str:
            return names[kind].format(bid=layer) + ".weight"

        writer.add_tensor(name(tensor.ATTN_NORM), np.ones(EMBEDDING, np.float32))
        writer.add_tensor(name(tensor.ATTN_Q), noise(HEADS * HEAD_SIZE, EMBEDDING))
        writer.add_tensor(name(tensor.ATTN_K), noise(KV_HEADS * HEAD_SIZE, EMBEDDING))
        writer.add_tensor(name(tensor.ATTN_V), noise(KV_HEADS * HEAD_SIZE, EMBEDDING))
        writer.add_tensor(name(tensor.ATTN_Q_NORM), np.ones(HEAD_SIZE, np.float32))
        writer.add_tensor(name(tensor.ATTN_K_NORM), np.ones(HEAD_SIZE, np.float32))
        writer.add_tensor(name(tensor.ATTN_OUT), noise(EMBEDDING, HEADS * HEAD_SIZE))
        writer.add_tensor(name(tensor.FFN_NORM), np.ones(EMBEDDING, np.float32))
        writer.add_tensor(name(tensor.FFN_GATE), noise(FEED_FORWARD, EMBEDDING))
        writer.add_tensor(name(tensor.FFN_UP), noise(FEED_FORWARD, EMBEDDING))
        writer.add_tensor(name(tensor.FFN_DOWN), noise(EMBEDDING, FEED_FORWARD))

    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()
    os.replace(partial, output)


if __name__ == "__main__":
    main()
