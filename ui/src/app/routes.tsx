import { lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Navigate, Route, Routes } from "react-router";
import { ErrorBoundary } from "../components/ErrorBoundary";
import { ComingSoonView } from "../screens/placeholder/ComingSoon";

const HomeScreen = lazy(() => import("../screens/home/HomeScreen"));
const MeetingsScreen = lazy(() => import("../screens/meetings/MeetingsScreen"));
const MeetingDetail = lazy(() => import("../screens/meetings/MeetingDetail"));
const DesktopSchedulingScreen = lazy(() => import("../screens/scheduling/DesktopSchedulingScreen"));
const AccountsScreen = lazy(() => import("../screens/accounts/AccountsScreen"));
const AccountDetail = lazy(() => import("../screens/accounts/AccountDetail"));
const UsersScreen = lazy(() => import("../screens/users/UsersScreen"));
const UserDetail = lazy(() => import("../screens/users/UserDetail"));
const TasksScreen = lazy(() => import("../screens/tasks/TasksScreen"));
const TaskDetail = lazy(() => import("../screens/tasks/TaskDetail"));
const DealsScreen = lazy(() => import("../screens/deals/DealsScreen"));
const DealDetail = lazy(() => import("../screens/deals/DealDetail"));
const SettingsView = lazy(() => import("../screens/settings/SettingsView"));
const OnboardingLayout = lazy(() => import("../screens/onboarding/OnboardingLayout"));
const WorkspaceScreen = lazy(() => import("../screens/onboarding/WorkspaceScreen"));
const BrandIntelScreen = lazy(() => import("../screens/onboarding/BrandIntelScreen"));

export function RouteLoading() {
  const { t } = useTranslation();
  return (
    <div className="route-loading" role="status">
      {t("common.routeLoading")}
    </div>
  );
}

const loaded = (children: ReactNode) => <Suspense fallback={<RouteLoading />}>{children}</Suspense>;
// Each route has a boundary of its own, so one broken screen leaves the sidebar usable.
const guarded = (Screen: ComponentType) => <ErrorBoundary>{loaded(<Screen />)}</ErrorBoundary>;

// The paths the main window knows, and the screens behind them.
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/onboarding" element={<Navigate to="/onboarding/workspace" replace />} />
      <Route element={loaded(<OnboardingLayout />)}>
        <Route path="/onboarding/workspace" element={loaded(<WorkspaceScreen />)} />
        <Route path="/onboarding/brand-intel" element={loaded(<BrandIntelScreen />)} />
      </Route>
      <Route path="/" element={guarded(HomeScreen)} />
      <Route path="/chat" element={<ErrorBoundary>{<ComingSoonView titleKey="nav.chat" />}</ErrorBoundary>} />
      <Route path="/meetings" element={guarded(MeetingsScreen)} />
      <Route path="/meetings/:id" element={guarded(MeetingDetail)} />
      <Route path="/scheduling" element={guarded(DesktopSchedulingScreen)} />
      <Route path="/accounts" element={guarded(AccountsScreen)} />
      <Route path="/accounts/:id" element={guarded(AccountDetail)} />
      <Route path="/users" element={guarded(UsersScreen)} />
      <Route path="/users/:id" element={guarded(UserDetail)} />
      <Route path="/tasks" element={guarded(TasksScreen)} />
      <Route path="/tasks/:id" element={guarded(TaskDetail)} />
      <Route path="/deals" element={guarded(DealsScreen)} />
      <Route path="/deals/:id" element={guarded(DealDetail)} />
      <Route path="/settings" element={guarded(SettingsView)} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
