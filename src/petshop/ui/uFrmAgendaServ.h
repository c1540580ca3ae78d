// The service schedule: the appointments of a range of days in a weekly grid of seven day
// columns and a daily grid of half-hour slots of one employee, coloured by the service's kind
// and state, and the actions on the selected appointment: a booking, the booking turned into a
// sale and its service ticket ("R.A.P."), the service marked done, and its payment at the
// counter-sale window. The ticket screen and the counter sale are reached through hooks that
// the table of screens sets.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "petshop/Dto.AgendaServ.h"
#include "petshop/Dto.Vendas.h"
#include "petshop/RegrasAgendaServ.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TComboBoxEx2;
class TfrmAgendamento;

// The roles the grids' models answer beside the shown text.
namespace AgendaServUi {
// The cell's text as the appointment gives it (lines separated by carriage returns).
inline constexpr int RoleTexto = Qt::UserRole + 1;
// The style (RegrasAgendaServ::TEstiloAgenda as an integer).
inline constexpr int RoleEstilo = Qt::UserRole + 2;
} // namespace AgendaServUi

// The weekly grid: seven memo columns captioned by their days.
class TModeloAgendaSemanal : public QAbstractTableModel
{
    Q_OBJECT
public:
    using TEstiloDe = std::function<RegrasAgendaServ::TEstiloAgenda(qint32 aIdAgenda)>;
    TModeloAgendaSemanal(TEstiloDe aEstilo, QObject *parent);

    void Carregar(RegrasAgendaServ::TGradeSemanal aGrade);
    const RegrasAgendaServ::TGradeSemanal &Grade() const { return m_grade; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RegrasAgendaServ::TGradeSemanal m_grade;
    TEstiloDe m_estilo;
};

// The daily grid: appointments and free slots by time, the whole row in its appointment's style.
class TModeloAgendaDiaria : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModeloAgendaDiaria(TModeloAgendaSemanal::TEstiloDe aEstilo, QObject *parent);

    void Carregar(QList<RegrasAgendaServ::TLinhaDiaria> aLinhas);
    const QList<RegrasAgendaServ::TLinhaDiaria> &Linhas() const { return m_linhas; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RegrasAgendaServ::TLinhaDiaria> m_linhas;
    TModeloAgendaSemanal::TEstiloDe m_estilo;
};

// Paints a cell in its style: the colour behind, and the struck-out font of a cancelled service.
class TDelegateAgenda : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class TfrmAgendaServ : public TBaseForm
{
    Q_OBJECT
public:
    enum class TTipoAgenda : quint8 { Semanal = 0, Diaria = 1 };

    explicit TfrmAgendaServ(QWidget *parent = nullptr);
    ~TfrmAgendaServ() override;

    TConector *fConector = ConexaoCompartilhada();

    // Opens the service ticket of the sale (a new, empty one without key) as a screen owned by
    // aDono; the table of screens sets it.
    static inline std::function<void(QWidget *aDono, std::shared_ptr<DtoVendas::TVendasDto> aVenda)> AbrirRap;
    // Hands the stored sale over to the counter-sale window; false when it was not taken (the
    // window has told the user why). The table of screens sets it.
    static inline std::function<bool(qint64 aIdVenda)> PagarVenda;
    // How the booking dialog is run: exec() unless a test answers it.
    static inline std::function<int(TfrmAgendamento &)> ExecutarAgendamento;

    // What the screen does each time it becomes the active child window.
    void FormActivate() override;
    void CarregarAgenda();
    void OrdenarAgenda();
    void AtualizarGrades();
    void PreencherAgendaSemanal();
    void PreencherAgendaDiaria();
    void AtualizarLegenda();
    TAgendaServDto *AgendamentoSelecionado() const;
    TAgendaServDto *LocalizarAgendamento(qint32 aIdAgenda) const;

    void btnAnteriorClick();
    void btnProximoClick();
    void btnAgendarClick();
    void btnRapClick();
    void btnConcluirClick();
    void btnFinalizarVendaClick();

    const RegrasAgendaServ::TPeriodoAgenda &Periodo() const { return m_periodo; }
    TTipoAgenda AgendaExibida() const { return fAgendaExibida; }
    TObjLst<TAgendaServDto> *ListaAgenda() const { return m_lista.get(); }
    TModeloAgendaSemanal *Semanal() const { return fdmSemanal; }
    TModeloAgendaDiaria *Diaria() const { return fdmDiaria; }
    // How many loads ran since the screen opened.
    int Carregamentos() const { return m_carregamentos; }

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    RegrasAgendaServ::TEstiloAgenda EstiloDe(qint32 aIdAgenda) const;
    QWidget *CriarLegendaCores(QWidget *parent);

    RegrasAgendaServ::TPeriodoAgenda m_periodo;
    TTipoAgenda fAgendaExibida = TTipoAgenda::Semanal;
    std::unique_ptr<TObjLst<TAgendaServDto>> m_lista;
    int m_carregamentos = 0;

    QPushButton *btnAnterior;
    QLabel *lLegenda;
    QPushButton *btnProximo;
    QTabWidget *pcAgenda;
    QTableView *cxGridSemanal;
    TComboBoxEx2 *cbFuncionario;
    QTableView *cxGridDiaria;
    QPushButton *btnAgendar;
    QPushButton *btnRap;
    QPushButton *btnConcluir;
    QPushButton *btnFinalizarVenda;
    QPushButton *btnSair;
    TModeloAgendaSemanal *fdmSemanal;
    TModeloAgendaDiaria *fdmDiaria;
};
