// A real MCP client (the official TypeScript SDK) playing through the loopback listener:
// connect, list the tools, start a level, read the game and take its picture.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
const [port, token] = process.argv.slice(2);
const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${token}` } },
});
const client = new Client({ name: "sdk-test", version: "1.0.0" });
await client.connect(transport);
console.log("server", JSON.stringify(client.getServerVersion()));
const tools = await client.listTools();
console.log("tools", tools.tools.map(t => t.name).join(","));
const started = await client.callTool({ name: "game_start", arguments: { level: 3 } });
console.log("start", JSON.stringify(started));
const info = await client.callTool({ name: "info_game", arguments: {} });
console.log("info", info.structuredContent.level);
const pic = await client.callTool({ name: "view_picture", arguments: { width: 84 } });
console.log("picture", pic.content.map(c => c.type).join(","));
await client.close();
