// The colour theme derived from one background colour, and the optional background image.
// Light or dark follows from the colour's luminance alone.
const Theme = (() => {
  const LIGHT_ABOVE = 0.5;
  const MEDIUM_ABOVE = 0.3;

  // Text and accent colours per branch; the surfaces are offsets from the background.
  const PALETTES = {
    light: {
      fixed: {
        '--text': '#1a1a2e', '--subtext': '#555568', '--overlay0': '#6c6f85',
        '--blue': '#4a6cf7', '--lavender': '#6c5ce7', '--sapphire': '#0984e3', '--teal': '#00b894',
        '--green': '#27ae60', '--yellow': '#e6a700', '--peach': '#e67e22', '--red': '#e53935',
        '--mauve': '#8e44ad', '--pink': '#d63384',
      },
      offsets: { '--surface0': -15, '--surface1': -25, '--surface2': -35, '--bg-overlay': -20, '--bg-sidebar': -12 },
    },
    medium: {
      fixed: { '--text': '#e8e8f0', '--subtext': '#c0c0d0', '--overlay0': '#8888a0' },
      offsets: { '--surface0': 12, '--surface1': 20, '--surface2': 30, '--bg-overlay': 18, '--bg-sidebar': -8 },
    },
    dark: {
      // Muted text sits on every surface; #6c7086 would fall below 4.5:1 there.
      fixed: { '--text': '#cdd6f4', '--subtext': '#a6adc8', '--overlay0': '#9aa0b8' },
      offsets: { '--surface0': 15, '--surface1': 25, '--surface2': 35, '--bg-overlay': 25, '--bg-sidebar': -5 },
    },
  };
  const DARK_ACCENTS = {
    '--blue': '#89b4fa', '--lavender': '#b4befe', '--sapphire': '#74c7ec', '--teal': '#94e2d5',
    '--green': '#a6e3a1', '--yellow': '#f9e2af', '--peach': '#fab387', '--red': '#f38ba8',
    '--mauve': '#cba6f7', '--pink': '#f5c2e7',
  };
  Object.assign(PALETTES.medium.fixed, DARK_ACCENTS);
  Object.assign(PALETTES.dark.fixed, DARK_ACCENTS);

  function components(colour) {
    return [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
  }

  function luminance(colour) {
    const [red, green, blue] = components(colour);
    return (0.299 * red + 0.587 * green + 0.114 * blue) / 255;
  }

  function adjust(colour, amount) {
    return `#${components(colour).map((value) => {
      const clamped = Math.max(0, Math.min(255, value + amount));
      return clamped.toString(16).padStart(2, '0');
    }).join('')}`;
  }

  function branch(colour) {
    const level = luminance(colour);
    if (level > LIGHT_ABOVE) return 'light';
    return level > MEDIUM_ABOVE ? 'medium' : 'dark';
  }

  // Every style variable the colour decides, the surface included.
  function variablesFor(colour) {
    const name = branch(colour);
    const palette = PALETTES[name];
    const variables = {
      '--bg-base': colour,
      '--bg-surface': adjust(colour, name === 'light' ? -10 : 10),
      ...palette.fixed,
    };
    Object.entries(palette.offsets).forEach(([variable, amount]) => { variables[variable] = adjust(colour, amount); });
    return { light: name === 'light', branch: name, variables };
  }

  function applyAutoContrast(colour) {
    if (!colour || colour.length < 7) return;
    const { light, variables } = variablesFor(colour);
    document.body.classList.toggle('light-theme', light);
    Object.entries(variables).forEach(([variable, value]) => document.documentElement.style.setProperty(variable, value));
  }

  function applyBackgroundImage(data, opacity) {
    let overlay = Dom.byId('bgImageOverlay');
    if (!data) {
      overlay?.remove();
      document.body.classList.remove('has-bg-image');
      return;
    }
    if (!overlay) {
      overlay = document.createElement('div');
      overlay.id = 'bgImageOverlay';
      overlay.className = 'bg-image-overlay';
      overlay.setAttribute('aria-hidden', 'true');
      document.body.prepend(overlay);
    }
    overlay.style.backgroundImage = `url(${JSON.stringify(String(data))})`;
    overlay.style.opacity = String((opacity || ServerDefaults.bg_image_opacity) / 100);
    document.body.classList.add('has-bg-image');
  }

  return { luminance, adjust, variablesFor, applyAutoContrast, applyBackgroundImage };
})();
