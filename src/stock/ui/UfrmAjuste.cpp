#include "stock/ui/UfrmAjuste.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/ui/UModeloItensEstoque.h"
#include "stock/ui/UfrmAjusteItem.h"

#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

// ---- the base of both windows ----

TfrmAjusteBase::TfrmAjusteBase(const QString &caption, bool maiusculas)
{
    setWindowTitle(caption);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    auto *cabecalho = new QWidget(conteudo);
    cabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto *g = new QGridLayout(cabecalho);
    edtOperador = new QLineEdit(cabecalho);
    edtOperador->setObjectName(QStringLiteral("edtOperador"));
    edtData = new QLineEdit(cabecalho);
    edtData->setObjectName(QStringLiteral("edtData"));
    QString operador = QStringLiteral("[") + IdOperadorLogado + QStringLiteral("] ") + NomeOperadorLogado;
    edtOperador->setText(maiusculas ? operador.toUpper() : operador);
    edtData->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLineEdit *e : {edtOperador, edtData}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    g->addWidget(new QLabel(QStringLiteral("Operador"), cabecalho), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Data"), cabecalho), 0, 1);
    g->addWidget(edtOperador, 1, 0);
    g->addWidget(edtData, 1, 1);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 1);
    v->addWidget(cabecalho);
    cxGrid1 = new QTableView(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    v->addWidget(cxGrid1, 1);
    MontarTela(conteudo, TBarra::MestreDetalhe);
    BtnPrint->hide();
    BtnLocalizar->hide();

    connect(BtnAdd, &QPushButton::clicked, this, &TfrmAjusteBase::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfrmAjusteBase::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmAjusteBase::BtnDeleteClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmAjusteBase::BtnCancelClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAjusteBase::BtnOkClick);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { BtnEditClick(); });
}

void TfrmAjusteBase::Iniciar(TModeloItensEstoque *modelo)
{
    m_modelo = modelo;
    cxGrid1->setModel(modelo);
    PrepararGrade(cxGrid1);
}

int TfrmAjusteBase::LinhaAtual() const
{
    const QModelIndex i = cxGrid1->currentIndex();
    const int linha = i.isValid() ? i.row() : 0;
    return linha < Contar() ? linha : Contar() - 1;
}

void TfrmAjusteBase::Recarregar()
{
    const int linha = LinhaAtual();
    m_modelo->Recarregar();
    if (Contar() > 0) {
        cxGrid1->setCurrentIndex(m_modelo->index(qBound(0, linha, Contar() - 1), 0));
    }
}

QDateTime TfrmAjusteBase::Agora() const
{
    return QDateTime::currentDateTime();
}

void TfrmAjusteBase::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        const int antes = Contar();
        Adicionar();
        m_modelo->Recarregar();
        if (Contar() > antes) {
            cxGrid1->setCurrentIndex(m_modelo->index(Contar() - 1, 0));
        }
    });
}

void TfrmAjusteBase::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (Contar() == 0) {
            return;
        }
        Editar(LinhaAtual());
        Recarregar();
    });
}

void TfrmAjusteBase::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (Contar() == 0) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja excluir o registro atual?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::Yes) {
            Remover(LinhaAtual());
            Recarregar();
        }
    });
}

void TfrmAjusteBase::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] {
        if (Contar() > 0 && ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        Fechar();
    });
}

void TfrmAjusteBase::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (ShowMessageBox(QStringLiteral("Deseja aplicar os ajustes?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        if (Aplicar()) {
            Fechar();
        }
    });
}

bool TfrmAjusteBase::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Pressionar(BtnOk);
        return true;
    case Qt::Key_Escape:
        Pressionar(BtnCancel);
        return true;
    case Qt::Key_Delete:
        Pressionar(BtnDelete);
        return true;
    case Qt::Key_Plus:
        if (event->modifiers() & Qt::KeypadModifier) {
            Pressionar(BtnAdd);
            return true;
        }
        return false;
    case Qt::Key_F2:
        Pressionar(BtnEdit);
        return true;
    default:
        return TBaseForm::FormKeyDown(event, focused);
    }
}

// ---- adjustments ----

TfrmAjuste::TfrmAjuste() : TfrmAjusteBase(QStringLiteral("Ajuste do estoque"), false)
{
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    Iniciar(new TModeloItensEstoque(
        [this] { return int(Linhas.size()); },
        {
            {QStringLiteral("ID"), [this](int i) { return QVariant(Linhas.at(i).Id); }, direita},
            {QStringLiteral("Produto"), [this](int i) { return QVariant(Linhas.at(i).Produto); }},
            {QStringLiteral("Qtde. Final"),
             [this](int i) { return QVariant(Linhas.at(i).QtdeFinal.toFixed(3, QLatin1Char(','))); }, direita},
            {QStringLiteral("Val. Compra"), [this](int i) { return QVariant(Linhas.at(i).ValCompra.toBrazilian(2)); },
             direita},
        },
        this));
}

void TfrmAjuste::Adicionar()
{
    TfrmAjusteItem dlg(this);
    if (dlg.Execute(ttAjuste) != QDialog::Accepted) {
        return;
    }
    Linhas.append({dlg.Id(), dlg.Nome(), dlg.Quantidade(), dlg.Ajuste(), dlg.ValCompra(), dlg.IdEstoque()});
}

void TfrmAjuste::Editar(int linha)
{
    TfrmAjusteItem dlg(this);
    const TLinhaAjusteEstoque atual = Linhas.at(linha);
    // The difference is computed again against the stock of the row's own location.
    dlg.CarregarLinha(atual.Id, atual.IdEstoque, atual.QtdeFinal, atual.ValCompra);
    if (dlg.Execute(ttAjuste) != QDialog::Accepted) {
        return;
    }
    Linhas[linha] = {dlg.Id(), dlg.Nome(), dlg.Quantidade(), dlg.Ajuste(), dlg.ValCompra(), dlg.IdEstoque()};
}

qint64 TfrmAjuste::Gerar(TModoMov modo, const QString &uuid)
{
    TMovimentoEstoque mov;
    mov.TpNota = QString::fromLatin1(TpNotaAjuste);
    mov.Modo = modo;
    mov.UuId = uuid;
    mov.InfAdFisco = OperadorInfAdFisco(IdOperadorLogado, NomeOperadorLogado);
    mov.Totalizar = true;
    for (const TLinhaAjusteEstoque &l : Linhas) {
        const Currency diferenca = l.Ajuste.rounded(4);
        if ((modo == mmEntrada && diferenca > Currency()) || (modo == mmSaida && diferenca < Currency())) {
            mov.Itens.append({l.Id, diferenca.abs(), l.ValCompra, l.IdEstoque, QString()});
        }
    }
    if (mov.Itens.isEmpty() || !DM1) {
        return 0;
    }
    return GravarMovimentoEstoque(*DM1, mov, Agora());
}

qint64 TfrmAjuste::GerarEntrada(const QString &uuid)
{
    try {
        return Gerar(mmEntrada, uuid);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TfrmAjuste.GerarEntrada:"), e.message());
    }
}

qint64 TfrmAjuste::GerarSaida(const QString &uuid)
{
    try {
        return Gerar(mmSaida, uuid);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TfrmAjuste.GerarSaida:"), e.message());
    }
}

QStringList TfrmAjuste::Recontar(TConexao &conexao)
{
    QList<qint64> produtos;
    QList<qint32> locais;
    for (const TLinhaAjusteEstoque &l : Linhas) {
        produtos << l.Id;
        if (!locais.contains(l.IdEstoque)) {
            locais << l.IdEstoque;
        }
    }
    // Every product at once, before the first read: the rows are locked in one order.
    TravarEstoqueProdutos(conexao, produtos);
    QHash<qint32, QHash<qint64, Currency>> estoque;
    for (const qint32 local : locais) {
        estoque.insert(local, EstoqueAtual(conexao, produtos, local, MultiplosEstoques));
    }
    QStringList avisos;
    // A product counted on two rows of one location: each row brings the stock to its count in
    // turn, so the stock ends at the last count (not lowered or raised once per row).
    QSet<QPair<qint32, qint64>> vistos;
    for (TLinhaAjusteEstoque &l : Linhas) {
        QHash<qint64, Currency> &local = estoque[l.IdEstoque];
        const auto lido = local.find(l.Id);
        if (lido == local.end()) {
            continue; // no such product any more: its write fails on its own
        }
        const Currency era = l.QtdeFinal - l.Ajuste;
        const Currency agora = lido.value();
        l.Ajuste = l.QtdeFinal - agora;
        const bool primeira = !vistos.contains({l.IdEstoque, l.Id});
        vistos.insert({l.IdEstoque, l.Id});
        if (primeira && agora != era) {
            avisos << AvisoEstoqueMudou(l.Produto, era, agora, l.Ajuste);
        }
        lido.value() = l.QtdeFinal;
    }
    return avisos;
}

bool TfrmAjuste::Aplicar()
{
    TConexao *conexao = ConexaoCompartilhada();
    if (!conexao) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    qint64 entrada = 0;
    qint64 saida = 0;
    const QList<TLinhaAjusteEstoque> digitadas = Linhas;
    QStringList avisos;
    // Both directions in one transaction: a failing exit takes the entry with it. The differences
    // are those of the stock as it is when saving, whatever was sold since the count was typed.
    const bool gravado = ExecutarGravacao(
        conexao,
        [&] {
            avisos = Recontar(*conexao);
            const QString uuid = GetUUID(*conexao);
            entrada = GerarEntrada(uuid);
            saida = GerarSaida(uuid);
            return true;
        },
        [&] { Linhas = digitadas; });
    if (!gravado) {
        return false;
    }
    if (!avisos.isEmpty()) {
        ShowMessageBox(avisos.join(QLatin1Char('\n')), windowTitle(), MsgFlags::Information);
    }
    // The packing lists once everything is committed, entry first.
    try {
        if (entrada) {
            ImprimirRomaneio(entrada, ModoMovToStr(mmEntrada));
        }
        if (saida) {
            ImprimirRomaneio(saida, ModoMovToStr(mmSaida));
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    return true;
}
