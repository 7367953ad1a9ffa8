// The yardstick of the HTTP throughput benchmark: a minimal Node `http` server that
// answers GET /api/session-status with the same JSON, headers and one-line form as
// mcp-ai-zelk, building the reply per request as the real server does.
// Prints its port on stdout once it listens; ends on SIGTERM or when stdin closes.
import http from 'node:http';

const state = { waiting: false, has_pending: false, session_id: null, standby: false, mcp_connected: true };

// One line with ", " and ": " between members, as the server writes its replies.
function oneLine(object) {
  return `{${Object.entries(object).map(([key, value]) => `${JSON.stringify(key)}: ${JSON.stringify(value)}`).join(', ')}}`;
}

const server = http.createServer((request, response) => {
  const path = request.url.split(/[?#]/, 1)[0];
  if (request.method === 'GET' && path === '/api/session-status') {
    response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-cache' });
    response.end(oneLine(state));
  } else {
    response.writeHead(404, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-cache' });
    response.end('{"error": "not found"}');
  }
});

server.listen(0, '127.0.0.1', () => process.stdout.write(`${server.address().port}\n`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
