import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

export default defineConfig({
  plugins: [preact()],
  test: {
    include: ['ui/**/*.test.{ts,tsx}', 'catalogue/**/*.test.ts'],
    environment: 'happy-dom',
  },
});
