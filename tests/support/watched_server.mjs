// A server driven by the SDK client with a page's view of it: the web port and a
// push-channel client connected before the first call.
import { PushClient } from './push_client.mjs';
import { startClient } from './zelk.mjs';

export async function startWatchedServer(options = {}) {
  const session = await startClient(options);
  const port = await session.webPort();
  const push = await PushClient.connect(port);
  return {
    ...session,
    port,
    push,
    async close() {
      push.close();
      await session.close();
    },
  };
}
