// A little-endian TIFF writer, enough for an EXIF block and an uncompressed DNG: IFDs of
// tagged values with their out-of-line data placed right after each IFD.
const TYPE = { BYTE: 1, ASCII: 2, SHORT: 3, LONG: 4, RATIONAL: 5, UNDEFINED: 7, SRATIONAL: 10 };
const UNIT = { 1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 10: 8 };
export { TYPE };

function valueBytes(type, values) {
  if (type === TYPE.ASCII) return Buffer.from(`${values}\0`, 'latin1');
  if (Buffer.isBuffer(values)) return values;
  const list = Array.isArray(values) ? values : [values];
  const out = Buffer.alloc(list.length * UNIT[type]);
  list.forEach((v, i) => {
    if (type === TYPE.BYTE || type === TYPE.UNDEFINED) out.writeUInt8(v, i);
    else if (type === TYPE.SHORT) out.writeUInt16LE(v, i * 2);
    else if (type === TYPE.LONG) out.writeUInt32LE(v, i * 4);
    else if (type === TYPE.RATIONAL) {
      out.writeUInt32LE(v[0], i * 8);
      out.writeUInt32LE(v[1], i * 8 + 4);
    } else if (type === TYPE.SRATIONAL) {
      out.writeInt32LE(v[0], i * 8);
      out.writeInt32LE(v[1], i * 8 + 4);
    }
  });
  return out;
}

/**
 * One IFD placed at byte `start` of the file, followed by its out-of-line values. `entries` are
 * [tag, type, values]; `next` is the offset of the following IFD (0: none).
 */
export function ifdBytes(entries, start, next = 0) {
  const sorted = [...entries].sort((a, b) => a[0] - b[0]);
  const head = Buffer.alloc(2 + sorted.length * 12 + 4);
  head.writeUInt16LE(sorted.length, 0);
  const extra = [];
  let extraAt = start + head.length;
  sorted.forEach(([tag, type, values], i) => {
    const data = valueBytes(type, values);
    const at = 2 + i * 12;
    head.writeUInt16LE(tag, at);
    head.writeUInt16LE(type, at + 2);
    head.writeUInt32LE(data.length / UNIT[type], at + 4);
    if (data.length <= 4) data.copy(head, at + 8);
    else {
      head.writeUInt32LE(extraAt, at + 8);
      const padded = data.length % 2 ? Buffer.concat([data, Buffer.alloc(1)]) : data;
      extra.push(padded);
      extraAt += padded.length;
    }
  });
  head.writeUInt32LE(next, 2 + sorted.length * 12);
  return Buffer.concat([head, ...extra]);
}

export const header = () => Buffer.from([0x49, 0x49, 42, 0, 8, 0, 0, 0]);
