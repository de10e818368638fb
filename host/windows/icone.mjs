// Wraps the application's PNG logo into an .ico file: one 256 x 256 image stored as PNG, which
// Windows reads since Vista and scales down for the Start menu and the taskbar.
// node icone.mjs logo.png domelia.ico
import { readFileSync, writeFileSync } from 'node:fs';

const [entree, sortie] = process.argv.slice(2);
const png = readFileSync(entree);
const tete = Buffer.alloc(6 + 16);
tete.writeUInt16LE(0, 0); // reserved
tete.writeUInt16LE(1, 2); // icon
tete.writeUInt16LE(1, 4); // one image
tete.writeUInt8(0, 6); // width 256
tete.writeUInt8(0, 7); // height 256
tete.writeUInt8(0, 8); // no palette
tete.writeUInt8(0, 9);
tete.writeUInt16LE(1, 10); // planes
tete.writeUInt16LE(32, 12); // bits per pixel
tete.writeUInt32LE(png.length, 14);
tete.writeUInt32LE(tete.length, 18);
writeFileSync(sortie, Buffer.concat([tete, png]));
