// Process trees read from /proc: a server and the helper processes it started.
import { readFile, readdir } from 'node:fs/promises';

// Every process below `root` (children, their children, ...), not `root` itself.
export async function descendants(root) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => null);
    // The parent id is the second field after the command name, which may hold spaces.
    if (stat) parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
  }
  const found = [root];
  for (let i = 0; i < found.length; ++i) for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  return found.slice(1);
}
