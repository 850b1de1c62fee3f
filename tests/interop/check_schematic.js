// Gunzips a schematic, parses its NBT with prismarine-nbt and compares every block.
'use strict'
const fs = require('fs')
const zlib = require('zlib')
const nbt = require('prismarine-nbt')

const [file, expectedPath] = process.argv.slice(2)

function fail (message) {
  console.log('FAILED: ' + message)
  process.exit(1)
}

function compare (what, found, wanted) {
  if (JSON.stringify(found) !== JSON.stringify(wanted)) {
    fail(`${what}: found ${JSON.stringify(found)}, wanted ${JSON.stringify(wanted)}`)
  }
}

const lines = fs.readFileSync(expectedPath, 'utf8').trim().split(/\s+/)
const [width, height, depth] = lines.slice(0, 3).map(Number)
const values = lines.slice(7).map(Number)
const n = width * height * depth

const raw = zlib.gunzipSync(fs.readFileSync(file))
const parsed = nbt.protos.big.parsePacketBuffer('nbt', raw)
compare('bytes parsed', parsed.metadata.size, raw.length)
const root = parsed.data
compare('root tag', [root.type, root.name], ['compound', 'Schematic'])
const tags = root.value
compare('tag names', Object.keys(tags).sort(),
  ['Blocks', 'Data', 'Entities', 'Height', 'Length', 'Materials', 'TileEntities', 'Width'])
compare('Width', tags.Width, { type: 'short', value: width })
compare('Length', tags.Length, { type: 'short', value: height })
compare('Height', tags.Height, { type: 'short', value: depth })
compare('Materials', tags.Materials, { type: 'string', value: 'Alpha' })
for (const name of ['Entities', 'TileEntities']) {
  compare(name, tags[name], { type: 'list', value: { type: 'compound', value: [] } })
}
compare('Blocks type', tags.Blocks.type, 'byteArray')
compare('Data type', tags.Data.type, 'byteArray')
compare('Blocks length', tags.Blocks.value.length, n)
compare('Data length', tags.Data.value.length, n)

// Block (x * Length + z) * Width + y is the voxel (x, y, z).
const mismatches = []
for (let x = 0; x < depth; x++) {
  for (let z = 0; z < height; z++) {
    for (let y = 0; y < width; y++) {
      const block = (x * height + z) * width + y
      const voxel = x * width * height + z * width + y
      const wanted = values[voxel] ? 1 : 0
      const found = tags.Blocks.value[block] & 0xff
      if (found !== wanted) mismatches.push(`(${x},${y},${z}) found ${found}, wanted ${wanted}`)
      if (tags.Data.value[block] !== 0) mismatches.push(`data of (${x},${y},${z})`)
    }
  }
}
if (mismatches.length) fail(`${mismatches.length} blocks differ: ${mismatches.slice(0, 8).join('; ')}`)
console.log(`schematic: ${values.filter(v => v).length} set blocks of ${n} read by prismarine-nbt`)
