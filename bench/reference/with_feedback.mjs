// The reference with the blocking loop: zelk_back waits for a reply posted to its intake.
import { serveTools } from './reference_server.mjs';
import { startReplyIntake } from './reply_intake.mjs';

const intake = await startReplyIntake();

await serveTools(async (args, extra) => {
  const reply = await intake.nextReply(extra.signal);
  const images = Array.isArray(reply.images) ? reply.images : [];
  return {
    content: [
      { type: 'text', text: `=== 用户反馈 ===\n${reply.feedback ?? ''}` },
      ...images.filter((image) => image?.data && image?.mimeType)
        .map((image) => ({ type: 'image', data: image.data, mimeType: image.mimeType })),
    ],
  };
});
