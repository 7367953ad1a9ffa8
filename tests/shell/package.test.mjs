// The Debian package built by CPack, unpacked into a scratch root and run from there.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { startClient, zelkBinary } from '../support/zelk.mjs';

const run = promisify(execFile);
const buildDir = path.dirname(zelkBinary());
const withWindow = existsSync(path.join(buildDir, 'libdeskshell.so'));
const skip = !existsSync(path.join(buildDir, 'CPackConfig.cmake')) && 'no CPack configuration in the build folder';

describe('Debian package', { skip }, () => {
  let scratch;
  let root;
  let deb;
  before(async () => {
    scratch = await mkdtemp(path.join(os.tmpdir(), 'zelk-deb-'));
    await run('cpack', ['-G', 'DEB', '--config', path.join(buildDir, 'CPackConfig.cmake'), '-B', scratch],
      { maxBuffer: 1 << 24 });
    deb = path.join(scratch, (await readdir(scratch)).find((name) => name.endsWith('.deb')));
    root = path.join(scratch, 'root');
    await run('dpkg', ['-x', deb, root]);
  });
  after(async () => {
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('the installed program runs and tells its version', async () => {
    const { stdout } = await run(path.join(root, 'usr/bin/mcp-ai-zelk'), ['--version']);
    assert.equal(stdout, 'mcp-ai-zelk 1.0.0\n');
  });

  test('needs only the run-times; the window toolkit is recommended', async () => {
    const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
    const depends = await field('Depends');
    assert.match(depends, /libstdc\+\+6/);
    assert.match(depends, /libpcre2-8-0/);
    assert.doesNotMatch(depends, /webkit|gtk/i);
    assert.match(await field('Recommends'), /libwebkit2gtk-4\.1-0/);
  });

  test('every library the installed program loads comes from a package that Depends names', async () => {
    const depends = (await run('dpkg-deb', ['-f', deb, 'Depends'])).stdout;
    const named = new Set(depends.split(',').map((entry) => entry.trim().split(/[\s:(]/)[0]));
    const { stdout } = await run('ldd', [path.join(root, 'usr/bin/mcp-ai-zelk')]);
    const libraries = [...stdout.matchAll(/=> (\/\S+)/g)].map((match) => match[1]);
    assert.ok(libraries.length > 3, stdout);
    for (const library of libraries) {
      const owner = (await run('dpkg', ['-S', library]).catch(async () =>
        run('dpkg', ['-S', (await run('readlink', ['-f', library])).stdout.trim()]))).stdout.split(':')[0];
      assert.ok(named.has(owner), `${library} comes from ${owner}, which Depends (${depends.trim()}) does not name`);
    }
  });

  test('the launcher starts the desktop mode and names an installed icon', async () => {
    const launcher = await readFile(path.join(root, 'usr/share/applications/mcp-ai-zelk.desktop'), 'utf8');
    assert.match(launcher, /^Exec=mcp-ai-zelk$/m);
    assert.match(launcher, /^Icon=mcp-ai-zelk$/m);
    assert.ok(existsSync(path.join(root, 'usr/share/icons/hicolor/256x256/apps/mcp-ai-zelk.png')));
    assert.ok(existsSync(path.join(root, 'usr/share/mcp-ai-zelk/logo.png')));
  });

  test('the installed program finds the installed window library', { skip: !withWindow && 'built without the window' }, async () => {
    // A display that does not exist: the library is opened, finds no display, and MCP runs headless.
    const session = await startClient({ command: path.join(root, 'usr/bin/mcp-ai-zelk'), env: { DISPLAY: ':31999' } });
    try {
      const maps = await readFile(`/proc/${session.pid}/maps`, 'utf8');
      assert.ok(maps.includes(path.join(root, 'usr/lib/mcp-ai-zelk/libdeskshell.so')), 'library from the package');
    } finally {
      await session.close();
    }
  });
});
