// The page: boots FreeDOS in v86 from the two disk images, and takes the installation away
// again by reading C:\QV from the FAT of the hard disk's buffer into a stored ZIP.
"use strict";

const SECTOR = 512;
const ZIP_NAME = "QV.ZIP";
const DISK_NAME = "ZU154-C.IMG";

const screenElement = document.getElementById("screen");
const statusLine = document.getElementById("status");
const actionNote = document.getElementById("action-note");

// The images as served, unpacked once; each start gets fresh copies of them, because the
// emulator writes into the buffer it is given.
let pristine = null;
let emulator = null;
let disk = null;  // the running machine's C:, an ArrayBuffer the emulator writes into

async function fetchUnzipped(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const unpacked = response.body.pipeThrough(new DecompressionStream("gzip"));
    return new Response(unpacked).arrayBuffer();
}

// Boots a new machine from fresh copies of the images; a restart asked for while one is
// under way follows it, so only one machine ever runs.
let starting = Promise.resolve();
function start() {
    starting = starting.then(boot, boot);
    return starting;
}

async function boot() {
    if (emulator) {
        const old = emulator;
        emulator = null;
        await old.destroy();
    }
    statusLine.textContent = "Starting FreeDOS…";
    disk = pristine.hda.slice(0);
    emulator = new V86({
        wasm_path: "v86.wasm",
        memory_size: 16 * 1024 * 1024,
        vga_memory_size: 2 * 1024 * 1024,
        bios: { url: "bios.bin" },
        vga_bios: { url: "vgabios-stdvga.bin" },
        fda: { buffer: pristine.fda.slice(0) },
        hda: { buffer: disk },
        boot_order: 0x321,  // the diskette first
        screen: { container: screenElement, use_graphical_text: true },
        disable_mouse: true,
        disable_speaker: true,  // no audio context, so no autoplay warning
        autostart: true,
    });
    emulator.add_listener("emulator-started", () => {
        statusLine.textContent = "Running. Click the screen, then type.";
    });
    screenElement.focus();
}

// ---- Reading files back from the FAT16 disk ---------------------------------------------

const ATTR_VOLUME = 0x08;
const ATTR_DIRECTORY = 0x10;
const ATTR_LONG_NAME = 0x0f;
const ENTRY_SIZE = 32;
const DELETED = 0xe5;
const FAT16_TYPES = [0x04, 0x06, 0x0e];

// The first FAT16 partition of the disk, as its boot sector describes it.
function openFat16(buffer) {
    const view = new DataView(buffer);
    if (view.getUint16(510, true) !== 0xaa55) throw new Error("the disk has no partition table");
    for (let entry = 0x1be; entry < 0x1fe; entry += 16) {
        if (!FAT16_TYPES.includes(view.getUint8(entry + 4))) continue;
        const base = view.getUint32(entry + 8, true) * SECTOR;
        const bytesPerSector = view.getUint16(base + 11, true);
        const sectorsPerCluster = view.getUint8(base + 13);
        const reserved = view.getUint16(base + 14, true);
        const fats = view.getUint8(base + 16);
        const rootEntries = view.getUint16(base + 17, true);
        const totalSectors = view.getUint16(base + 19, true) || view.getUint32(base + 32, true);
        const sectorsPerFat = view.getUint16(base + 22, true);
        if (bytesPerSector !== SECTOR || sectorsPerCluster === 0) throw new Error("not a FAT16 file system");
        const fat = base + reserved * SECTOR;
        const root = fat + fats * sectorsPerFat * SECTOR;
        const data = root + Math.ceil(rootEntries * ENTRY_SIZE / SECTOR) * SECTOR;
        const clusterBytes = sectorsPerCluster * SECTOR;
        const clusters = Math.floor((base + totalSectors * SECTOR - data) / clusterBytes);
        return { view, fat, root, rootEntries, data, clusterBytes, clusters };
    }
    throw new Error("the disk has no FAT16 partition");
}

// The clusters of a chain, refusing one that leaves the disk or runs in a circle.
function clusterChain(fs, first) {
    const chain = [];
    for (let cluster = first; cluster < 0xfff8; cluster = fs.view.getUint16(fs.fat + cluster * 2, true)) {
        if (cluster < 2 || cluster >= fs.clusters + 2 || chain.length > fs.clusters)
            throw new Error("a broken cluster chain");
        chain.push(cluster);
    }
    return chain;
}

function readChain(fs, first, size) {
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const cluster of first ? clusterChain(fs, first) : []) {
        if (at >= size) break;
        const from = fs.data + (cluster - 2) * fs.clusterBytes;
        const part = new Uint8Array(fs.view.buffer, from, Math.min(fs.clusterBytes, size - at));
        bytes.set(part, at);
        at += part.length;
    }
    if (at < size) throw new Error("a file is shorter on the disk than its entry says");
    return bytes;
}

function entryName(bytes, at) {
    const text = (from, length) =>
        String.fromCharCode(...bytes.subarray(at + from, at + from + length)).replace(/ +$/, "");
    const base = text(0, 8).replace(/^\x05/, "\xe5");
    const extension = text(8, 3);
    return extension ? `${base}.${extension}` : base;
}

// The entries of a directory: the root's fixed area (first cluster 0) or a cluster chain.
function listDirectory(fs, firstCluster) {
    const areas = firstCluster === 0
        ? [[fs.root, fs.rootEntries * ENTRY_SIZE]]
        : clusterChain(fs, firstCluster).map(c => [fs.data + (c - 2) * fs.clusterBytes, fs.clusterBytes]);
    const entries = [];
    const bytes = new Uint8Array(fs.view.buffer);
    for (const [from, length] of areas) {
        for (let at = from; at < from + length; at += ENTRY_SIZE) {
            if (bytes[at] === 0) return entries;
            const attributes = bytes[at + 11];
            if (bytes[at] === DELETED || attributes === ATTR_LONG_NAME || (attributes & ATTR_VOLUME)) continue;
            const name = entryName(bytes, at);
            if (name === "." || name === "..") continue;
            entries.push({
                name,
                attributes,
                directory: (attributes & ATTR_DIRECTORY) !== 0,
                time: fs.view.getUint16(at + 22, true),
                date: fs.view.getUint16(at + 24, true),
                cluster: fs.view.getUint16(at + 26, true),
                size: fs.view.getUint32(at + 28, true),
            });
        }
    }
    return entries;
}

// The files under a directory (a path of names from the root), with their paths inside
// it, each folder as an entry of its own before what it holds.
function collectFiles(fs, path) {
    let cluster = 0;
    for (const part of path) {
        const found = listDirectory(fs, cluster).find(e => e.directory && e.name === part);
        if (!found) return null;
        cluster = found.cluster;
    }
    const files = [];
    const entered = new Set([cluster]);
    const walk = (dirCluster, prefix) => {
        for (const entry of listDirectory(fs, dirCluster)) {
            if (entry.directory) {
                // A folder's clusters lie in the data area, and no folder holds itself.
                if (entry.cluster < 2 || entered.has(entry.cluster)) throw new Error("a broken folder");
                entered.add(entry.cluster);
                files.push({ ...entry, path: `${prefix}${entry.name}/`, content: new Uint8Array(0) });
                walk(entry.cluster, `${prefix}${entry.name}/`);
            } else {
                files.push({ ...entry, path: prefix + entry.name, content: readChain(fs, entry.cluster, entry.size) });
            }
        }
    };
    walk(cluster, "");
    return files;
}

// ---- A stored ZIP --------------------------------------------------------------------------

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let crc = 0xffffffff;
    for (const b of bytes) crc = CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

// Each file stored as it is, with its DOS date, time and attributes, as PKZIP writes them.
function storedZip(files) {
    const VERSION = 10;  // 1.0: stored entries and directories
    const parts = [];
    const central = [];
    let offset = 0;
    for (const file of files) {
        const name = new TextEncoder().encode(file.path);
        const crc = crc32(file.content);
        const local = new DataView(new ArrayBuffer(30));
        local.setUint32(0, 0x04034b50, true);
        local.setUint16(4, VERSION, true);
        local.setUint16(10, file.time, true);
        local.setUint16(12, file.date, true);
        local.setUint32(14, crc, true);
        local.setUint32(18, file.content.length, true);
        local.setUint32(22, file.content.length, true);
        local.setUint16(26, name.length, true);
        const entry = new DataView(new ArrayBuffer(46));
        entry.setUint32(0, 0x02014b50, true);
        entry.setUint16(4, VERSION, true);  // made by MS-DOS (0), version 1.0
        entry.setUint16(6, VERSION, true);
        entry.setUint16(12, file.time, true);
        entry.setUint16(14, file.date, true);
        entry.setUint32(16, crc, true);
        entry.setUint32(20, file.content.length, true);
        entry.setUint32(24, file.content.length, true);
        entry.setUint16(28, name.length, true);
        entry.setUint32(38, file.attributes, true);
        entry.setUint32(42, offset, true);
        parts.push(local, name, file.content);
        central.push(entry, name);
        offset += 30 + name.length + file.content.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end], { type: "application/zip" });
}

// ---- The buttons ---------------------------------------------------------------------------

function offer(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function downloadInstallation() {
    try {
        const files = collectFiles(openFat16(disk), ["QV"]);
        if (!files) {
            actionNote.textContent = "There is no C:\\QV yet: install into C:\\QV first.";
            return;
        }
        offer(storedZip(files), ZIP_NAME);
        actionNote.textContent = `${ZIP_NAME}: the ${files.length} entries of C:\\QV.`;
    } catch (error) {
        actionNote.textContent = `C:\\QV cannot be read from the disk: ${error.message}.`;
    }
}

function downloadDisk() {
    offer(new Blob([disk.slice(0)], { type: "application/octet-stream" }), DISK_NAME);
    actionNote.textContent = `${DISK_NAME}: drive C: as it is now (a raw hard disk image, 16 heads, 63 sectors).`;
}

function keepFocusOnScreen(action) {
    return () => {
        action();
        screenElement.focus();
    };
}

document.getElementById("download-zip").addEventListener("click", keepFocusOnScreen(downloadInstallation));
document.getElementById("download-disk").addEventListener("click", keepFocusOnScreen(downloadDisk));
document.getElementById("restart").addEventListener("click", keepFocusOnScreen(() => {
    actionNote.textContent = "";
    start();
}));
screenElement.addEventListener("mousedown", () => screenElement.focus());

// What the browser test reads: the running emulator.
window.zu154Page = { get emulator() { return emulator; } };

(async () => {
    if (typeof DecompressionStream === "undefined" || typeof WebAssembly === "undefined") {
        statusLine.textContent = "This browser cannot run the PC (it lacks DecompressionStream or WebAssembly): " +
                                 "use a current Chrome, Edge, Firefox or Safari.";
        return;
    }
    try {
        const [fda, hda] = await Promise.all([fetchUnzipped("fda.img.gz"), fetchUnzipped("hda.img.gz")]);
        pristine = { fda, hda };
        await start();
    } catch (error) {
        statusLine.textContent = `The page could not start the PC: ${error.message}`;
    }
})();
