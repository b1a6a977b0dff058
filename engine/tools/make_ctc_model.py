#!/usr/bin/python3
"""Writes a wav2vec2-family CTC model with random weights in the engine's GGUF layout.

The layout is described in engine/README.md ("wav2vec2 CTC models"). The same shape, variant and seed
always give the same file. Tests use tiny shapes; the benchmark uses the base shape (12 layers of 768,
3072 FFN, 12 heads, 7 convolutions of 512 channels).

Needs numpy and the gguf package of the llama.cpp sources (PYTHONPATH=<llama.cpp>/gguf-py).
"""
import argparse
import sys

import numpy as np
import gguf

# The character vocabulary of an English CTC model: special tokens, the word separator, letters.
SPECIAL_TOKENS = ["<pad>", "<s>", "</s>", "<unk>", "|"]
LETTERS = list("ETAONIHSRDLUMWCFGYPBVK'XJQZ")
VARIANTS = {
    # name: (architecture, feature-extractor norm, pre-norm transformer, positional conv layers)
    "wav2vec2-base": ("wav2vec2", "group", False, 1),
    "wav2vec2-large": ("wav2vec2", "layer", True, 1),
    "hubert": ("hubert", "group", False, 1),
    "data2vec": ("data2vec", "layer", False, 5),
}
CONV_KERNELS = [10, 3, 3, 3, 3, 2, 2]
CONV_STRIDES = [5, 2, 2, 2, 2, 2, 2]


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("output")
    p.add_argument("--variant", choices=sorted(VARIANTS), default="wav2vec2-base")
    p.add_argument("--size", choices=["tiny", "base"], default="tiny",
                   help="tiny: 2 layers of 32; base: 12 layers of 768 (the other options override it)")
    p.add_argument("--hidden", type=int)
    p.add_argument("--layers", type=int)
    p.add_argument("--heads", type=int)
    p.add_argument("--ffn", type=int)
    p.add_argument("--conv-dim", type=int)
    p.add_argument("--conv-layers", type=int, default=7, help="1 to 7, kernels and strides of wav2vec2")
    p.add_argument("--pos-kernel", type=int)
    p.add_argument("--pos-groups", type=int)
    p.add_argument("--vocab", type=int, default=32, help="5 to 32 tokens")
    p.add_argument("--type", choices=["f32", "f16"], default="f32", help="type of the matrices and kernels")
    p.add_argument("--no-normalize", action="store_true", help="the model takes the samples as they are")
    p.add_argument("--no-conv-bias", action="store_true")
    p.add_argument("--pad-token-id", type=int, default=0)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args(argv)
    sizes = {"tiny": dict(hidden=32, layers=2, heads=4, ffn=64, conv_dim=32, pos_kernel=16, pos_groups=4),
             "base": dict(hidden=768, layers=12, heads=12, ffn=3072, conv_dim=512, pos_kernel=128, pos_groups=16)}
    for key, value in sizes[args.size].items():
        if getattr(args, key) is None:
            setattr(args, key, value)
    if not 1 <= args.conv_layers <= 7 or not 5 <= args.vocab <= len(SPECIAL_TOKENS) + len(LETTERS):
        p.error("--conv-layers must be 1 to 7 and --vocab 5 to 32")
    if args.hidden % args.heads or args.hidden % args.pos_groups or not 0 <= args.pad_token_id < args.vocab:
        p.error("--hidden must divide by --heads and --pos-groups; --pad-token-id must be a token")
    return args


def main(argv):
    args = parse_args(argv)
    architecture, conv_norm, pre_norm, pos_layers = VARIANTS[args.variant]
    rng = np.random.default_rng(args.seed)
    matrix_type = np.float16 if args.type == "f16" else np.float32

    writer = gguf.GGUFWriter(args.output, architecture)
    writer.add_name(f"random {args.variant} ({args.size})")
    w = "wav2vec2."
    writer.add_uint32(w + "num_feat_extract_layers", args.conv_layers)
    for i in range(args.conv_layers):
        writer.add_uint32(w + f"conv_stride_{i}", CONV_STRIDES[i])
    writer.add_string(w + "feat_extract_norm", conv_norm)
    writer.add_bool(w + "do_stable_layer_norm", pre_norm)
    writer.add_bool(w + "do_normalize", not args.no_normalize)
    writer.add_uint32(w + "block_count", args.layers)
    writer.add_uint32(w + "attention.head_count", args.heads)
    writer.add_float32(w + "attention.layer_norm_epsilon", 1e-5)
    writer.add_uint32(w + "pad_token_id", args.pad_token_id)
    writer.add_array("tokenizer.ggml.tokens", (SPECIAL_TOKENS + LETTERS)[:args.vocab])

    def matrix(name, shape, fan_in, gain=1.0):
        # Torch's layout: [out, in] for linear layers, [out, in, kernel] for convolutions.
        values = rng.standard_normal(shape, dtype=np.float32) * (gain / np.sqrt(fan_in))
        writer.add_tensor(name, values.astype(matrix_type))

    def vector(name, size, mean=0.0, scale=0.1):
        writer.add_tensor(name, (mean + scale * rng.standard_normal(size, dtype=np.float32)).astype(np.float32))

    def norm(prefix, size):
        vector(prefix + ".weight", size, mean=1.0)
        vector(prefix + ".bias", size)

    channels = 1
    for i in range(args.conv_layers):
        kernel = CONV_KERNELS[i]
        matrix(f"feature_extractor.conv.{i}.weight", (args.conv_dim, channels, kernel), channels * kernel, 1.5)
        if not args.no_conv_bias:
            vector(f"feature_extractor.conv.{i}.bias", args.conv_dim)
        if conv_norm == "layer" or i == 0:
            norm(f"feature_extractor.norm.{i}", args.conv_dim)
        channels = args.conv_dim
    norm("feature_projection.norm", channels)
    matrix("feature_projection.weight", (args.hidden, channels), channels)
    vector("feature_projection.bias", args.hidden)

    group = args.hidden // args.pos_groups
    for j in range(pos_layers):
        matrix(f"encoder.pos_conv.{j}.weight", (args.hidden, group, args.pos_kernel), group * args.pos_kernel)
        vector(f"encoder.pos_conv.{j}.bias", args.hidden)
    norm("encoder.norm", args.hidden)
    for layer in range(args.layers):
        p = f"encoder.layers.{layer}."
        for part in ("q", "k", "v", "out"):
            matrix(p + f"attn.{part}.weight", (args.hidden, args.hidden), args.hidden)
            vector(p + f"attn.{part}.bias", args.hidden)
        norm(p + "attn_norm", args.hidden)
        matrix(p + "ffn.up.weight", (args.ffn, args.hidden), args.hidden)
        vector(p + "ffn.up.bias", args.ffn)
        matrix(p + "ffn.down.weight", (args.hidden, args.ffn), args.ffn)
        vector(p + "ffn.down.bias", args.hidden)
        norm(p + "ffn_norm", args.hidden)
    matrix("ctc_head.weight", (args.vocab, args.hidden), args.hidden, 3.0)
    vector("ctc_head.bias", args.vocab)

    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()


if __name__ == "__main__":
    main(sys.argv[1:])
