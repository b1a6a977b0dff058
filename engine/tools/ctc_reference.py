#!/usr/bin/python3
"""Reference forward pass of a wav2vec2-family CTC model in the engine's GGUF layout, in plain torch ops.

Reads the model (engine/README.md, "wav2vec2 CTC models") and 16 kHz mono float32 samples (a raw
little-endian file), computes the CTC logits the way the engine documents it (input normalisation,
long audio in overlapping windows) and writes them as raw little-endian float32, frame after frame.
Prints the frame and vocabulary counts as one JSON line. Used by the engine tests to check the engine's
numbers; never at run time.

Needs torch, numpy and the gguf package of the llama.cpp sources (PYTHONPATH=<llama.cpp>/gguf-py).
"""
import json
import sys

import numpy as np
import torch
import torch.nn.functional as F
import gguf

MAX_WINDOW_FRAMES = 3000
CONTEXT_FRAMES = 300


def field(reader, key, default=None):
    f = reader.fields.get(key)
    if f is None:
        return default
    value = f.parts[f.data[0]]
    if f.types[0] == gguf.GGUFValueType.STRING:
        return bytes(value).decode()
    return value.tolist()[0]


class Model:
    def __init__(self, path):
        reader = gguf.GGUFReader(path)
        self.architecture = field(reader, "general.architecture")
        w = "wav2vec2."
        self.conv_layers = field(reader, w + "num_feat_extract_layers")
        self.strides = [field(reader, w + f"conv_stride_{i}") for i in range(self.conv_layers)]
        self.conv_norm = field(reader, w + "feat_extract_norm")
        self.pre_norm = bool(field(reader, w + "do_stable_layer_norm"))
        self.normalize = bool(field(reader, w + "do_normalize", True))
        self.heads = field(reader, w + "attention.head_count")
        self.layers = field(reader, w + "block_count")
        self.eps = float(field(reader, w + "attention.layer_norm_epsilon", 1e-5))
        self.t = {}
        for tensor in reader.tensors:
            # GGUF lists dimensions fastest first; numpy's shape is torch's order.
            data = np.array(tensor.data, dtype=np.float32).reshape(tuple(reversed(tensor.shape.tolist())))
            self.t[tensor.name] = torch.from_numpy(data).double()
        self.kernels = [self.t[f"feature_extractor.conv.{i}.weight"].shape[2] for i in range(self.conv_layers)]

    def get(self, name):
        return self.t.get(name)

    def frames(self, samples):
        for kernel, stride in zip(self.kernels, self.strides):
            if samples < kernel:
                return 0
            samples = (samples - kernel) // stride + 1
        return samples

    def receptive_field(self):
        field_size, jump = 1, 1
        for kernel, stride in zip(self.kernels, self.strides):
            field_size += (kernel - 1) * jump
            jump *= stride
        return field_size, jump

    def layer_norm(self, x, prefix):
        return F.layer_norm(x, x.shape[-1:], self.get(prefix + ".weight"), self.get(prefix + ".bias"), self.eps)

    def forward(self, audio):
        x = audio.view(1, 1, -1)
        for i in range(self.conv_layers):
            x = F.conv1d(x, self.get(f"feature_extractor.conv.{i}.weight"), self.get(f"feature_extractor.conv.{i}.bias"),
                         stride=self.strides[i])
            if self.conv_norm == "layer":
                x = self.layer_norm(x.transpose(1, 2), f"feature_extractor.norm.{i}").transpose(1, 2)
            elif i == 0:
                x = F.group_norm(x, x.shape[1], self.get("feature_extractor.norm.0.weight"),
                                 self.get("feature_extractor.norm.0.bias"), self.eps)
            x = F.gelu(x)
        x = x.transpose(1, 2)  # [1, frames, channels]
        if self.get("feature_projection.norm.weight") is not None:
            x = self.layer_norm(x, "feature_projection.norm")
        h = F.linear(x, self.get("feature_projection.weight"), self.get("feature_projection.bias"))

        pos = h.transpose(1, 2)
        j = 0
        while self.get(f"encoder.pos_conv.{j}.weight") is not None:
            weight = self.get(f"encoder.pos_conv.{j}.weight")
            kernel = weight.shape[2]
            groups = h.shape[2] // weight.shape[1]
            pos = F.conv1d(pos, weight, self.get(f"encoder.pos_conv.{j}.bias"), padding=kernel // 2, groups=groups)
            if kernel % 2 == 0:
                pos = pos[:, :, :-1]
            if self.architecture == "data2vec":
                pos = F.layer_norm(pos.transpose(1, 2), pos.shape[1:2], eps=self.eps).transpose(1, 2)
            pos = F.gelu(pos)
            j += 1
        h = h + pos.transpose(1, 2)
        if not self.pre_norm:
            h = self.layer_norm(h, "encoder.norm")
        for layer in range(self.layers):
            p = f"encoder.layers.{layer}."
            residual = h
            if self.pre_norm:
                h = self.layer_norm(h, p + "attn_norm")
            h = residual + self.attention(h, p)
            if not self.pre_norm:
                h = self.layer_norm(h, p + "attn_norm")
                h = self.layer_norm(h + self.feed_forward(h, p), p + "ffn_norm")
            else:
                h = h + self.feed_forward(self.layer_norm(h, p + "ffn_norm"), p)
        if self.pre_norm:
            h = self.layer_norm(h, "encoder.norm")
        return F.linear(h, self.get("ctc_head.weight"), self.get("ctc_head.bias"))[0]

    def attention(self, h, p):
        frames, hidden = h.shape[1], h.shape[2]
        head = hidden // self.heads

        def project(name):
            y = F.linear(h, self.get(p + f"attn.{name}.weight"), self.get(p + f"attn.{name}.bias"))
            return y.view(frames, self.heads, head).transpose(0, 1)  # [heads, frames, head]

        q, k, v = project("q"), project("k"), project("v")
        scores = torch.softmax(q @ k.transpose(1, 2) / np.sqrt(head), dim=-1)
        out = (scores @ v).transpose(0, 1).reshape(1, frames, hidden)
        return F.linear(out, self.get(p + "attn.out.weight"), self.get(p + "attn.out.bias"))

    def feed_forward(self, h, p):
        h = F.gelu(F.linear(h, self.get(p + "ffn.up.weight"), self.get(p + "ffn.up.bias")))
        return F.linear(h, self.get(p + "ffn.down.weight"), self.get(p + "ffn.down.bias"))

    def logits(self, samples):
        audio = torch.from_numpy(samples.astype(np.float64))
        if self.normalize:
            audio = (audio - audio.mean()) / torch.sqrt(audio.var(unbiased=False) + 1e-7)
        total = self.frames(len(samples))
        if total <= MAX_WINDOW_FRAMES:
            return self.forward(audio)
        field_size, jump = self.receptive_field()
        core = MAX_WINDOW_FRAMES - 2 * CONTEXT_FRAMES
        pieces = []
        for start in range(0, total, core):
            end = min(total, start + core)
            first = max(0, start - CONTEXT_FRAMES)
            last = min(total, end + CONTEXT_FRAMES)
            window = audio[first * jump:len(audio) if last == total else (last - 1) * jump + field_size]
            pieces.append(self.forward(window)[start - first:end - first])
        return torch.cat(pieces)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: ctc_reference.py MODEL.gguf SAMPLES.f32 LOGITS.f32")
    model = Model(argv[0])
    samples = np.fromfile(argv[1], dtype="<f4")
    with torch.no_grad():
        logits = model.logits(samples).float().numpy()
    logits.astype("<f4").tofile(argv[2])
    print(json.dumps({"frames": logits.shape[0], "vocab": logits.shape[1]}))


if __name__ == "__main__":
    main(sys.argv[1:])
