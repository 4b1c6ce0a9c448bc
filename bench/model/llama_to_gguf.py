#!/usr/bin/env python3
"""Turns a Hugging Face model of the Llama architecture with a byte-level BPE tokenizer (SmolLM2,
for example) into a GGUF file that llama.cpp runs, with numpy alone: the benchmark's way to a real
model where the shipped one cannot be downloaded. llama.cpp's own converter needs PyTorch.

    llama_to_gguf.py LLAMA_SOURCE MODEL_DIR OUTPUT.gguf

MODEL_DIR holds config.json, tokenizer.json, tokenizer_config.json and model.safetensors (one
file, bfloat16, float16 or float32). The weights are written as float16; llama.cpp's
llama-quantize makes a smaller file of it.
"""

import json
import os
import struct
import sys

import numpy as np


def read_safetensors(path):
    """Yields (name, float32 array) for every tensor of the file, one at a time."""
    with open(path, "rb") as f:
        (header_size,) = struct.unpack("<Q", f.read(8))
        header = json.loads(f.read(header_size))
        start = 8 + header_size
        data = np.memmap(path, dtype=np.uint8, mode="r")
        for name, info in header.items():
            if name == "__metadata__":
                continue
            begin, end = info["data_offsets"]
            raw = data[start + begin : start + end]
            dtype = info["dtype"]
            if dtype == "BF16":
                values = (raw.view(np.uint16).astype(np.uint32) << 16).view(np.float32)
            elif dtype == "F16":
                values = raw.view(np.float16).astype(np.float32)
            elif dtype == "F32":
                values = raw.view(np.float32)
            else:
                sys.exit(f"{name}: tensors of type {dtype} are not handled")
            yield name, values.reshape(info["shape"])


def permute(weights, heads):
    """Hugging Face stores rotary q and k weights in halves; GGUF wants them interleaved."""
    return (
        weights.reshape(heads, 2, weights.shape[0] // heads // 2, *weights.shape[1:])
        .swapaxes(1, 2)
        .reshape(weights.shape)
    )


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: llama_to_gguf.py LLAMA_SOURCE MODEL_DIR OUTPUT.gguf")
    source, model_dir, output = sys.argv[1:]
    sys.path.insert(0, os.path.join(source, "gguf-py"))
    import gguf  # noqa: E402  (comes with the llama.cpp source)

    def load(name):
        with open(os.path.join(model_dir, name), encoding="utf-8") as f:
            return json.load(f)

    config = load("config.json")
    tokenizer = load("tokenizer.json")
    tokenizer_config = load("tokenizer_config.json")
    if config.get("model_type") != "llama" or tokenizer["model"]["type"] != "BPE":
        sys.exit("only Llama models with a byte-level BPE tokenizer are handled")

    heads = config["num_attention_heads"]
    kv_heads = config.get("num_key_value_heads", heads)
    writer = gguf.GGUFWriter(output + ".part", "llama")
    writer.add_name(os.path.basename(os.path.normpath(model_dir)))
    writer.add_block_count(config["num_hidden_layers"])
    writer.add_context_length(config["max_position_embeddings"])
    writer.add_embedding_length(config["hidden_size"])
    writer.add_feed_forward_length(config["intermediate_size"])
    writer.add_head_count(heads)
    writer.add_head_count_kv(kv_heads)
    writer.add_rope_freq_base(float(config.get("rope_theta", 10000.0)))
    writer.add_rope_dimension_count(config["hidden_size"] // heads)
    writer.add_layer_norm_rms_eps(config["rms_norm_eps"])
    writer.add_vocab_size(config["vocab_size"])
    writer.add_file_type(gguf.LlamaFileType.MOSTLY_F16)

    vocab = tokenizer["model"]["vocab"]
    tokens = [""] * config["vocab_size"]
    types = [gguf.TokenType.NORMAL] * config["vocab_size"]
    for text, token_id in vocab.items():
        tokens[token_id] = text
    for added in tokenizer["added_tokens"]:
        tokens[added["id"]] = added["content"]
        types[added["id"]] = gguf.TokenType.CONTROL if added["special"] else gguf.TokenType.USER_DEFINED
    merges = [m if isinstance(m, str) else " ".join(m) for m in tokenizer["model"]["merges"]]
    writer.add_tokenizer_model("gpt2")
    writer.add_tokenizer_pre("smollm")
    writer.add_token_list(tokens)
    writer.add_token_types(types)
    writer.add_token_merges(merges)
    ids = {added["content"]: added["id"] for added in tokenizer["added_tokens"]}
    writer.add_bos_token_id(ids[tokenizer_config["bos_token"]])
    writer.add_eos_token_id(ids[tokenizer_config["eos_token"]])
    writer.add_add_bos_token(False)
    if "chat_template" in tokenizer_config:
        writer.add_chat_template(tokenizer_config["chat_template"])

    names = {
        "model.embed_tokens.weight": "token_embd.weight",
        "model.norm.weight": "output_norm.weight",
        "lm_head.weight": "output.weight",
    }
    layer_names = {
        "input_layernorm": "attn_norm",
        "self_attn.q_proj": "attn_q",
        "self_attn.k_proj": "attn_k",
        "self_attn.v_proj": "attn_v",
        "self_attn.o_proj": "attn_output",
        "post_attention_layernorm": "ffn_norm",
        "mlp.gate_proj": "ffn_gate",
        "mlp.up_proj": "ffn_up",
        "mlp.down_proj": "ffn_down",
    }
    for name, values in read_safetensors(os.path.join(model_dir, "model.safetensors")):
        if name.startswith("model.layers."):
            _, _, layer, rest = name.split(".", 3)
            part, kind = rest.rsplit(".", 1)
            target = f"blk.{layer}.{layer_names[part]}.{kind}"
            if part == "self_attn.q_proj":
                values = permute(values, heads)
            elif part == "self_attn.k_proj":
                values = permute(values, kv_heads)
        else:
            target = names[name]
        # Norms stay float32, as llama.cpp keeps them; matrices go to float16.
        writer.add_tensor(target, values.astype(np.float32 if values.ndim == 1 else np.float16))

    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
