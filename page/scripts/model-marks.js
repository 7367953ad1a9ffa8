// Small marks drawn before a model's name, picked from the name by vendor.
const ModelMarks = (() => {
  const MODEL_MARK_SIZE = 26;

  function markSvg(body) {
    return `<svg class="chat-model-icon" width="${MODEL_MARK_SIZE}" height="${MODEL_MARK_SIZE}" viewBox="0 0 24 24" ` +
      `xmlns="http://www.w3.org/2000/svg" aria-hidden="true">${body}</svg>`;
  }

  function letterBadge(fill, letters, fontSize) {
    return `<circle cx="12" cy="12" r="11" fill="${fill}"/>` +
      `<text x="12" y="12" dy="0.35em" text-anchor="middle" font-family="Arial, sans-serif" ` +
      `font-weight="bold" font-size="${fontSize}" fill="#fff">${letters}</text>`;
  }

  const MODEL_MARKS = {
    // Three interlaced loops, a knot.
    openai: () => [0, 60, 120].map((angle) =>
      `<ellipse cx="12" cy="12" rx="9.5" ry="4.2" fill="none" stroke="#10a37f" stroke-width="2" ` +
      `transform="rotate(${angle} 12 12)"/>`).join(''),
    anthropic: () => Array.from({ length: 10 }, (_, i) => {
      const angle = (i * Math.PI) / 5;
      const x = (12 + 9.5 * Math.cos(angle)).toFixed(2);
      const y = (12 + 9.5 * Math.sin(angle)).toFixed(2);
      return `<line x1="12" y1="12" x2="${x}" y2="${y}" stroke="#d4a27f" stroke-width="2.8" stroke-linecap="round"/>`;
    }).join(''),
    // A four-pointed star with curved flanks, one colour per quarter.
    google: () => [['#4285F4', 0], ['#EA4335', 90], ['#34A853', 180], ['#FBBC04', 270]].map(([colour, angle]) =>
      `<path d="M12 1 Q13 11 23 12 L12 12 Z" fill="${colour}" transform="rotate(${angle} 12 12)"/>`).join(''),
    meta: () => `<circle cx="12" cy="12" r="10" fill="none" stroke="#0668E1" stroke-width="2"/>` +
      `<text x="12" y="12" dy="0.35em" text-anchor="middle" font-family="Arial, sans-serif" font-weight="bold" ` +
      `font-size="11" fill="#0668E1">M</text>`,
    mistral: () => {
      const black = new Set([1, 3]);
      let cells = '';
      for (let i = 0; i < 9; i++) {
        const fill = i === 4 ? '#EE792F' : black.has(i) ? '#000' : '#F7D046';
        cells += `<rect x="${2 + (i % 3) * 7}" y="${2 + Math.floor(i / 3) * 7}" width="6" height="6" fill="${fill}"/>`;
      }
      return cells;
    },
    deepseek: () => letterBadge('#4D6BFE', 'DS', 9),
    copilot: () => `<circle cx="12" cy="12" r="11" fill="#6366f1"/>` +
      `<circle cx="8.5" cy="10" r="1.6" fill="#fff"/><circle cx="15.5" cy="10" r="1.6" fill="#fff"/>` +
      `<path d="M7.5 14.2 Q12 18.6 16.5 14.2" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/>`,
    // A cat's head, white on a dark disc so it also reads on light backgrounds.
    github: () => `<circle cx="12" cy="12" r="11.5" fill="#24292f"/>` +
      `<path d="M6 6.5 L9 9.2 Q12 8.4 15 9.2 L18 6.5 L18.4 12 Q18.6 17.5 12 18 Q5.4 17.5 5.6 12 Z" fill="#fff"/>` +
      `<circle cx="9.6" cy="13" r="1" fill="#24292f"/><circle cx="14.4" cy="13" r="1" fill="#24292f"/>`,
  };

  function modelVendor(lowerName) {
    if (lowerName.includes('gpt') || lowerName.includes('openai') ||
        ['o1', 'o3', 'o4'].some((prefix) => lowerName.startsWith(prefix))) return 'openai';
    if (lowerName.includes('claude') || lowerName.includes('anthropic')) return 'anthropic';
    if (lowerName.includes('gemini') || lowerName.includes('google')) return 'google';
    if (lowerName.includes('llama') || lowerName.includes('meta')) return 'meta';
    if (lowerName.includes('mistral')) return 'mistral';
    if (lowerName.includes('deepseek')) return 'deepseek';
    if (lowerName.includes('copilot')) return 'copilot';
    if (lowerName.includes('github')) return 'github';
    return '';
  }

  function iconFor(modelName) {
    if (!modelName) return '';
    const vendor = modelVendor(String(modelName).toLowerCase());
    if (vendor) return markSvg(MODEL_MARKS[vendor]());
    const initial = Array.from(String(modelName))[0].toUpperCase();
    return markSvg(letterBadge('#6366f1', Dom.escapeHtml(initial), 12));
  }

  return { iconFor };
})();
