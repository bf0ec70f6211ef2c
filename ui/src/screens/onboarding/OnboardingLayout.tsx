import { Outlet } from "react-router";

export default function OnboardingLayout() {
  return (
    <div className="onboarding-layout">
      <Outlet />
    </div>
  );
}
