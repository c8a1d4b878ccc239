// SPDX-License-Identifier: GPL-3.0-or-later
// vok's rows of a fleet, read by DuckDB: the search rows (jsonl, with file and machine) grouped
// by code and machine must give the counts of `vok summary --by machine`, and their total the
// summary's. Usage: node fleet_duckdb.cjs VOK DUCKDB_MODULES_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const [vok, modules] = process.argv.slice(2);
const { DuckDBInstance } = require(path.join(modules, '@duckdb', 'node-api'));

// A fleet: three machines, three rotated logs each (one compressed), codes that differ only in
// letter case (one code to vok), records of one time on several machines.
function makeFleet(root) {
    let seed = 12345;
    const random = (n) => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed % n;
    };
    const codes = ['1105', '2003', '305', '0x7D1', '0X7D1', '42', '1001'];
    for (const machine of ['press1', 'press2', 'robot']) {
        fs.mkdirSync(path.join(root, machine), { recursive: true });
        for (const rotation of [2, 1, 0]) {
            const lines = [];
            for (let i = 0; i < 2000; i++) {
                const day = 1 + (2 - rotation) * 3 + Math.floor((i * 3) / 2000);
                const stamp = `2026-09-${String(day).padStart(2, '0')} ` +
                    `${String(8 + (i % 10)).padStart(2, '0')}:${String(random(60)).padStart(2, '0')}:00.000`;
                lines.push(`${i + 1}\t${stamp}\t${codes[random(codes.length)]}\tTRUE\tFALSE\t` +
                           `S${random(3)}\taxis "${random(9)}", drive ${machine}\r\n`);
            }
            const text = lines.join('');
            const name = 'ERRORS.log' + (rotation ? `.${rotation}` : '');
            if (machine === 'press2' && rotation === 2)
                fs.writeFileSync(path.join(root, machine, name + '.gz'), zlib.gzipSync(text));
            else
                fs.writeFileSync(path.join(root, machine, name), text);
        }
    }
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vok-fleet-duckdb-'));
    try {
        const fleet = path.join(work, 'fleet');
        makeFleet(fleet);
        const rows = path.join(work, 'rows.jsonl');
        const counts = path.join(work, 'by-machine.csv');
        fs.writeFileSync(rows, execFileSync(vok, ['search', fleet, '--all-dates', '--limit', '0',
                                                  '--format', 'jsonl'], { maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe'] }));
        fs.writeFileSync(counts, execFileSync(vok, ['summary', fleet, '--all-dates', '--all',
                                                    '--by', 'machine', '--format', 'csv'], { stdio: ['ignore', 'pipe', 'pipe'] }));

        const db = await DuckDBInstance.create(':memory:');
        const con = await db.connect();
        const sql = (q) => con.runAndReadAll(q).then((r) => r.getRowObjects());
        // vok counts codes that differ only in letter case as one.
        const fromRows = await sql(`
            SELECT upper(code) AS code, machine, count(*) AS n
            FROM read_json('${rows}', format = 'newline_delimited')
            GROUP BY ALL ORDER BY code, machine`);
        const fromVok = await sql(`
            SELECT upper(code) AS code, machine, sum(count) AS n
            FROM read_csv('${counts}', header = true, all_varchar = false,
                          types = {'code': 'VARCHAR', 'machine': 'VARCHAR'})
            GROUP BY ALL ORDER BY code, machine`);
        const text = (list) => list.map((r) => `${r.code} ${r.machine} ${r.n}`).join('\n');
        if (fromRows.length === 0 || text(fromRows) !== text(fromVok)) {
            console.error('DuckDB over the search rows:\n' + text(fromRows));
            console.error('vok summary --by machine:\n' + text(fromVok));
            throw new Error('the counts differ');
        }
        const files = await sql(`
            SELECT count(DISTINCT file) AS files, count(*) AS n
            FROM read_json('${rows}', format = 'newline_delimited')`);
        if (Number(files[0].files) !== 9 || Number(files[0].n) !== 18000)
            throw new Error(`expected 18000 rows from 9 files, got ${files[0].n} from ${files[0].files}`);
        console.log(`DuckDB's GROUP BY code, machine gives vok's counts: ${fromRows.length} ` +
                    `groups, ${files[0].n} records from ${files[0].files} files`);
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error('fleet_duckdb: ' + error.message);
    process.exit(1);
});
