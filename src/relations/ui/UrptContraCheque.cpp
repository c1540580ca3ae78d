#include "relations/ui/UrptContraCheque.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

// Heights of a slip's bands, in millimetres.
constexpr double UrptContraCheque_Cabecalho = 34;
constexpr double UrptContraCheque_Funcionario = 12;
constexpr double UrptContraCheque_Titulos = 6;
constexpr double UrptContraCheque_Linha = 5;
constexpr double UrptContraCheque_Totais = 18;
constexpr double UrptContraCheque_Assinatura = 26;

double UrptContraCheque_Altura(const TContraCheque &c)
{
    return UrptContraCheque_Cabecalho + UrptContraCheque_Funcionario + UrptContraCheque_Titulos +
           UrptContraCheque_Linha * c.Linhas.size() + UrptContraCheque_Totais + UrptContraCheque_Assinatura + 6;
}

QString UrptContraCheque_Dinheiro(const Currency &v)
{
    return v.toBrazilian(2);
}

void UrptContraCheque_Texto(QPainter &p, const QRectF &r, const QString &t, Qt::Alignment a = Qt::AlignLeft)
{
    p.drawText(r, int(a | Qt::AlignVCenter | Qt::TextSingleLine), t);
}

// One employee's slip, from the top of `rect`.
void UrptContraCheque_Desenhar(QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info, const TContraCheque &c,
                               const QString &mesRef, const QImage &logo)
{
    const double x = rect.left();
    const double w = rect.width();
    double y = rect.top();
    p.setPen(QPen(Qt::black, 0));
    // Header: logo, title, company and month.
    p.drawRect(QRectF(x, y, w, UrptContraCheque_Cabecalho));
    double tx = x + 2;
    if (!logo.isNull()) {
        p.drawImage(QRectF(x + 2, y + 2, 30, 30), logo);
        tx = x + 34;
    }
    p.setFont(info.Fonte(11, true));
    UrptContraCheque_Texto(p, QRectF(tx, y + 1, w - (tx - x) - 2, 6), QStringLiteral("Recibo de Pagamento de Salário"),
                           Qt::AlignHCenter);
    p.setFont(info.Fonte(8));
    const QString endereco = EnderecoContraCheque(Empresa.Logradouro, Empresa.Numero, Empresa.Bairro, Empresa.CEP);
    const QStringList linhas = {QStringLiteral("Empresa: ") + Empresa.RazaoSocial, QStringLiteral("Endereço: ") + endereco,
                                QStringLiteral("CNPJ: ") + Empresa.CNPJ, QStringLiteral("Inscrição: ") + Empresa.IE,
                                QStringLiteral("Mês Referência: ") + mesRef};
    for (int i = 0; i < linhas.size(); ++i) {
        UrptContraCheque_Texto(p, QRectF(tx, y + 8 + i * 5, w - (tx - x) - 2, 5), linhas[i]);
    }
    y += UrptContraCheque_Cabecalho;

    // The employee.
    p.drawRect(QRectF(x, y, w, UrptContraCheque_Funcionario));
    const double cols[] = {0, 0.18, 0.62, 0.78};
    const QString titulos[] = {QStringLiteral("Código"), QStringLiteral("Funcionário"), QStringLiteral("Admissão"),
                               QStringLiteral("Função")};
    const QString valores[] = {QStringLiteral("%1").arg(c.Funcionario.idPessoa, 10, 10, QLatin1Char('0')),
                               c.Funcionario.razaoSocial, c.Funcionario.dtAdmissao.toString(QStringLiteral("dd/MM/yyyy")),
                               c.Funcionario.profissao};
    for (int i = 0; i < 4; ++i) {
        const double cx = x + 2 + cols[i] * w;
        const double cw = (i < 3 ? cols[i + 1] * w : w) - cols[i] * w - 3;
        p.setFont(info.Fonte(7, true));
        UrptContraCheque_Texto(p, QRectF(cx, y + 0.5, cw, 5), titulos[i]);
        p.setFont(info.Fonte(8));
        UrptContraCheque_Texto(p, QRectF(cx, y + 6, cw, 5), valores[i]);
    }
    y += UrptContraCheque_Funcionario;

    // The lines.
    const double lc[] = {0, 0.12, 0.70, 0.85};
    const auto linha = [&](double ly, const QString &a, const QString &b, const QString &v, const QString &t) {
        UrptContraCheque_Texto(p, QRectF(x + 2, ly, lc[1] * w - 3, UrptContraCheque_Linha), a);
        UrptContraCheque_Texto(p, QRectF(x + lc[1] * w, ly, (lc[2] - lc[1]) * w - 2, UrptContraCheque_Linha), b);
        UrptContraCheque_Texto(p, QRectF(x + lc[2] * w, ly, (lc[3] - lc[2]) * w - 3, UrptContraCheque_Linha), v,
                               Qt::AlignRight);
        UrptContraCheque_Texto(p, QRectF(x + lc[3] * w + 2, ly, (1 - lc[3]) * w - 3, UrptContraCheque_Linha), t);
    };
    p.setFont(info.Fonte(8, true));
    p.drawRect(QRectF(x, y, w, UrptContraCheque_Titulos));
    linha(y + 0.5, QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"), QStringLiteral("Tipo"));
    y += UrptContraCheque_Titulos;
    p.setFont(info.Fonte(8));
    const double alturaLinhas = UrptContraCheque_Linha * c.Linhas.size();
    p.drawRect(QRectF(x, y, w, alturaLinhas));
    for (const TLinhaContraCheque &l : c.Linhas) {
        if (l.codigo > 0) {
            linha(y, QString::number(l.codigo), l.descricao, UrptContraCheque_Dinheiro(l.valor), l.nomeTipo);
        }
        y += UrptContraCheque_Linha;
    }

    // The totals and the note.
    p.drawRect(QRectF(x, y, w, UrptContraCheque_Totais));
    const QString totais[][2] = {{QStringLiteral("Total Vencimentos:"), UrptContraCheque_Dinheiro(c.TotalVencimentos)},
                                 {QStringLiteral("Total Descontos:"), UrptContraCheque_Dinheiro(c.TotalDescontos)},
                                 {QStringLiteral("Valor Líquido"), UrptContraCheque_Dinheiro(c.ValorLiquido)}};
    for (int i = 0; i < 3; ++i) {
        p.setFont(info.Fonte(8, i == 2));
        UrptContraCheque_Texto(p, QRectF(x + 0.50 * w, y + 1 + i * 5.5, 0.25 * w, 5), totais[i][0], Qt::AlignRight);
        UrptContraCheque_Texto(p, QRectF(x + 0.75 * w, y + 1 + i * 5.5, 0.25 * w - 3, 5), totais[i][1], Qt::AlignRight);
    }
    p.setFont(info.Fonte(7));
    UrptContraCheque_Texto(p, QRectF(x + 2, y + 3, 0.48 * w, 5), QStringLiteral("Para Reclamações dos dados acima Procure "));
    UrptContraCheque_Texto(p, QRectF(x + 2, y + 8, 0.48 * w, 5), QStringLiteral("o departamento pessoal"));
    y += UrptContraCheque_Totais;

    // The signature.
    p.drawRect(QRectF(x, y, w, UrptContraCheque_Assinatura));
    p.setFont(info.Fonte(7));
    UrptContraCheque_Texto(p, QRectF(x + 2, y + 1, w - 4, 5),
                           QStringLiteral("DECLARO DE TER RECEBIDO A IMPORTÂNCIA LÍQUIDA DESCRIMINADA NESTE RECEBIDO"));
    p.drawLine(QPointF(x + 0.40 * w, y + 18), QPointF(x + w - 4, y + 18));
    UrptContraCheque_Texto(p, QRectF(x + 4, y + 13, 0.30 * w, 5), QStringLiteral("_____ /_____ /_______"));
    UrptContraCheque_Texto(p, QRectF(x + 4, y + 19, 0.30 * w, 5), QStringLiteral("DATA RECEBIMENTO"));
    UrptContraCheque_Texto(p, QRectF(x + 0.40 * w, y + 19, 0.60 * w - 4, 5), QStringLiteral("ASSINATURA DO FUNCIONÁRIO"),
                           Qt::AlignHCenter);
}

} // namespace

TrptContraCheque::TrptContraCheque(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rptContraCheque"));
    setWindowTitle(QStringLiteral("Contra Cheque"));
    auto *grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Selecione o Funcionário:"), this), 0, 0, 1, 2);
    edtFuncionario = new QLineEdit(QStringLiteral("Todos"), this);
    edtFuncionario->setObjectName(QStringLiteral("edtFuncionario"));
    edtFuncionario->setReadOnly(true);
    edtFuncionario->setMinimumWidth(260);
    btnFuncionario = new QPushButton(QStringLiteral(". . ."), this);
    btnFuncionario->setObjectName(QStringLiteral("btnFuncionario"));
    btnFuncionario->setAutoDefault(false);
    grade->addWidget(edtFuncionario, 1, 0);
    grade->addWidget(btnFuncionario, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Mês Ref."), this), 2, 0, 1, 2);
    cbMesRef = new QComboBox(this);
    cbMesRef->setObjectName(QStringLiteral("cbMesRef"));
    for (const QDate &m : MesesContraCheque(QDate::currentDate())) {
        cbMesRef->addItem(m.toString(QStringLiteral("MM/yyyy")), m);
    }
    grade->addWidget(cbMesRef, 3, 0);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnPrint);
    botoes->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grade);
    v->addStretch(1);
    v->addLayout(botoes);

    connect(btnFuncionario, &QPushButton::clicked, this, Protegido(this, "btnFuncionarioClick", [this] { btnFuncionarioClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TrptContraCheque::~TrptContraCheque() = default;

void TrptContraCheque::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_mostrado && !event->spontaneous()) {
        m_mostrado = true;
        cbMesRef->setCurrentIndex(2);
    }
}

void TrptContraCheque::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}

void TrptContraCheque::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BtnPrint->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BtnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QDate TrptContraCheque::Mes() const
{
    return cbMesRef->currentData().toDate();
}

void TrptContraCheque::btnFuncionarioClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Funcionários"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `Nome`"), QStringLiteral("FROM pessoas p"),
        QStringLiteral("WHERE p.tpFuncionario = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    m_idFuncionario = d->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    edtFuncionario->setText(d->FieldByName(QStringLiteral("Nome"))->AsString());
}

void TrptContraCheque::BtnCancelClick()
{
    close();
}

void TrptContraCheque::BtnPrintClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
    }
    const QDate mes = Mes();
    m_slips.clear();
    const QList<TFuncionarioContraCheque> funcionarios = LerFuncionariosContraCheque(*c, m_idFuncionario);
    if (funcionarios.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (const TFuncionarioContraCheque &f : funcionarios) {
            m_slips << MontarContraCheque(*c, f, mes);
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    montarRelatorio();
    PrintReport(QuickRep, this, windowTitle(), true);
}

void TrptContraCheque::montarRelatorio()
{
    QuickRep.Titulo = windowTitle();
    QuickRep.CabecalhoPagina = false;
    QuickRep.Summary = false;
    QuickRep.Papel = TReportPapel::A4;
    QuickRep.Paisagem = false;
    QuickRep.Columns.clear();
    QuickRep.Bandas.clear();
    const QList<TContraCheque> *slips = &m_slips;
    QuickRep.SetRows(std::make_unique<TFuncRows>([slips] { return int(slips->size()); },
                                                 [](int, const QString &) { return QVariant(); }));
    const QString mesRef = Mes().toString(QStringLiteral("MM/yyyy"));
    const QImage logo = LoadReportLogo();
    TReportBandaLivre &b = QuickRep.AddBandaLivre(
        0,
        [slips, mesRef, logo](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            if (info.Row.index >= 0 && info.Row.index < slips->size()) {
                UrptContraCheque_Desenhar(p, rect, info, slips->at(info.Row.index), mesRef, logo);
            }
        },
        TReportBandaLugar::PorLinha);
    b.Altura = [slips](const TReportDesenhoInfo &info) {
        return info.Row.index >= 0 && info.Row.index < slips->size() ? UrptContraCheque_Altura(slips->at(info.Row.index))
                                                                     : 1.0;
    };
}
