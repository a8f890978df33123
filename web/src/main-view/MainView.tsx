export function MainView() {
  return <div className="ql-app" />;
}
