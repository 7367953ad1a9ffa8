// Order statistics and the fixed-width figures the benchmarks print.
export function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1));
  return sorted[rank];
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export const ms = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ms`;
export const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

export function verdict(met) {
  return met ? 'met' : 'MISSED';
}

// `--name value` from the command line, as a number.
export function numericOption(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}
