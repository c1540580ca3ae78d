#include "petshop/ui/uFchPets.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uObjListModel.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.Pets.h"
#include "petshop/Blo.PetsProprietarios.h"
#include "petshop/SinaisVitaisPet.h"
#include "petshop/ui/uGraficoSinaisVitais.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A date edit that may stay empty: the zero date stands for "no date" and shows blank.
void FchPets_DataVazia(TDateEditEx *edit)
{
    edit->setMinimumDate(Datas::ZeroDate());
    edit->setSpecialValueText(QStringLiteral(" "));
}

bool FchPets_Vazia(const TDateEditEx *edit)
{
    return Datas::IsZeroDate(edit->date());
}

bool FchPets_TemData(const TDateField &campo)
{
    return !campo.IsNull() && !Datas::IsZeroDate(campo.Value());
}

// A caption above its control.
QVBoxLayout *FchPets_Campo(const QString &legenda, QWidget *controle)
{
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    auto *rotulo = new QLabel(legenda);
    rotulo->setBuddy(controle);
    v->addWidget(rotulo);
    v->addWidget(controle);
    return v;
}

template <class T> std::unique_ptr<T> FchPets_Copia(const T &obj)
{
    return std::unique_ptr<T>(static_cast<T *>(obj.Clone().release()));
}

// The saved values into the list's own object, so that its row shows them where it stands.
void FchPets_Copiar(const TPetsDto &de, TPetsDto &para)
{
    para.Nome.SetValue(de.Nome.Value());
    para.Especie.SetValue(de.Especie.Value());
    para.Raca.SetValue(de.Raca.Value());
    para.Sexo.SetValue(de.Sexo.Value());
    para.Pelagem.SetValue(de.Pelagem.Value());
    if (!de.DtNascimento.IsNull()) {
        para.DtNascimento.SetValue(de.DtNascimento.Value());
    }
    if (!de.DtObito.IsNull()) {
        para.DtObito.SetValue(de.DtObito.Value());
    }
    para.Chip.SetValue(de.Chip.Value());
    para.MarkRecorded();
}

} // namespace

QStringList PetsSqlClientes()
{
    return {
        "SELECT",
        "  p.idPessoa AS ID,",
        "  p.razaoSocial AS `Razão Social`,",
        "  p.nomeFantasia AS `Nome Fantasia`,",
        "  p.cpfCnpj AS `CPF/CNPJ`,",
        "  c.cidade AS Cidade,",
        "  c.uf AS UF,",
        "  p.bairro AS Bairro,",
        "  p.logradouro AS Logradouro,",
        "  p.numero AS Numero,",
        "  p.complemento AS Complemento,",
        "  p.cep AS Cep,",
        "  p.tel AS Telefone,",
        "  p.cel AS Celular,",
        "  p.email AS Email",
        "FROM pessoas AS p",
        "  LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)",
        "WHERE (p.tpCliente = 'S')",
        "  AND (p.idPessoa LIKE '%%'",
        "    OR p.razaoSocial LIKE '%%'",
        "    OR p.nomeFantasia LIKE '%%'",
        "    OR p.cpfCnpj LIKE '%%'",
        "    OR c.cidade LIKE '%%'",
        "    OR c.uf LIKE '%%'",
        "    OR p.bairro LIKE '%%'",
        "    OR p.logradouro LIKE '%%'",
        "    OR p.numero LIKE '%%'",
        "    OR p.complemento LIKE '%%'",
        "    OR p.tel LIKE '%%'",
        "    OR p.cel LIKE '%%'",
        "    OR p.email LIKE '%%')",
        "ORDER BY p.idPessoa",
    };
}

QStringList PetsSqlPets(bool aDoCliente)
{
    QStringList sql{
        "SELECT",
        "  p.idPet AS ID,",
        "  p.nome AS Nome,",
        "  pe.idPessoa,",
        "  pe.razaoSocial AS Dono,",
        "  p.especie AS Especie,",
        "  p.raca AS `Raça`,",
        "  p.sexo AS Sexo,",
        "  p.pelagem AS Pelagem,",
        "  p.dtNascimento AS `Dt. Nascimento`,",
        "  p.chip AS Chip,",
        "  p.dtObito AS `Dt. Óbito`",
        "FROM pets AS p",
        "  JOIN pets_proprietarios AS pp ON (pp.idPet = p.idPet)",
        "  JOIN pessoas AS pe ON (pe.idPessoa = pp.idPessoa)",
        "WHERE (p.idPet LIKE '%%'",
        "    OR p.nome LIKE '%%'",
        "    OR p.especie LIKE '%%'",
        "    OR p.raca LIKE '%%'",
        "    OR p.sexo LIKE '%%'",
        "    OR p.pelagem LIKE '%%'",
        "    OR p.chip LIKE '%%'",
        "    OR DATE_FORMAT(p.dtNascimento, '%d/%m/%Y') LIKE '%%'",
        "    OR DATE_FORMAT(p.dtObito, '%d/%m/%Y') LIKE '%%')",
    };
    if (aDoCliente) {
        sql << QStringLiteral("  AND (pp.idPessoa = :idCliente)");
    }
    sql << QStringLiteral("GROUP BY p.idPet") << QStringLiteral("ORDER BY p.idPet");
    return sql;
}

void PetsBuscar(QWidget *aDono, TConector &aConector, const QString &aTitulo, const QStringList &aSql,
                const std::function<int(TlstAuxiliar &)> &aExecutar, const std::function<void(TDataSet &)> &aEscolhido,
                const QStringList &aOcultar, const std::function<void(TlstAuxiliar &)> &aPreparar)
{
    TlstAuxiliar busca(aDono, aConector, true);
    busca.setWindowTitle(aTitulo);
    for (const QString &c : aOcultar) {
        busca.SetOcultarCampo(c);
    }
    busca.zrqAuxiliar->SetSQL(aSql);
    if (aPreparar) {
        aPreparar(busca);
    }
    const int r = aExecutar ? aExecutar(busca) : busca.exec();
    TDataSet *q = busca.zrqAuxiliar;
    if (r == QDialog::Accepted && q->Active() && !q->IsEmpty()) {
        aEscolhido(*q);
    }
}

TfchPets::TfchPets(QWidget *parent) : TbaseFicha(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Pet"));
    auto *conteudo = new QWidget(this);
    conteudo->setObjectName(QStringLiteral("lgPet"));
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    // The six header fields in one row.
    edtId = new TEditEx(conteudo);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtId->SetReadOnlyEx(true);
    edtId->setFocusPolicy(Qt::ClickFocus);
    edtId->setFixedWidth(74);
    edtNome = new TEditEx(conteudo);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtEspecie = new TEditEx(conteudo);
    edtEspecie->setObjectName(QStringLiteral("edtEspecie"));
    edtRaca = new TEditEx(conteudo);
    edtRaca->setObjectName(QStringLiteral("edtRaca"));
    cbSexo = new TComboBoxEx2(conteudo);
    cbSexo->setObjectName(QStringLiteral("cbSexo"));
    edtChip = new TEditEx(conteudo);
    edtChip->setObjectName(QStringLiteral("edtChip"));
    auto *linha1 = new QHBoxLayout;
    linha1->addLayout(FchPets_Campo(QStringLiteral("Registro"), edtId));
    linha1->addLayout(FchPets_Campo(QStringLiteral("Nome"), edtNome), 3);
    linha1->addLayout(FchPets_Campo(QStringLiteral("Especie"), edtEspecie), 2);
    linha1->addLayout(FchPets_Campo(QStringLiteral("Raça"), edtRaca), 2);
    linha1->addLayout(FchPets_Campo(QStringLiteral("Sexo"), cbSexo), 1);
    linha1->addLayout(FchPets_Campo(QStringLiteral("Chip"), edtChip), 2);
    v->addLayout(linha1);

    // The dates above the coat on the left, the owners on the right.
    edtNascimento = new TDateEditEx(conteudo);
    edtNascimento->setObjectName(QStringLiteral("edtNascimento"));
    FchPets_DataVazia(edtNascimento);
    edtObito = new TDateEditEx(conteudo);
    edtObito->setObjectName(QStringLiteral("edtObito"));
    FchPets_DataVazia(edtObito);
    edtPelagem = new TEditEx(conteudo);
    edtPelagem->setObjectName(QStringLiteral("edtPelagem"));
    auto *esquerda = new QVBoxLayout;
    auto *datas = new QHBoxLayout;
    datas->addLayout(FchPets_Campo(QStringLiteral("Dt. Nascimento"), edtNascimento));
    datas->addLayout(FchPets_Campo(QStringLiteral("Óbito"), edtObito));
    datas->addStretch(1);
    esquerda->addLayout(datas);
    esquerda->addLayout(FchPets_Campo(QStringLiteral("Pelagem"), edtPelagem));
    esquerda->addStretch(1);
    dbgProprietarios = new TDBGridEx(conteudo);
    dbgProprietarios->setObjectName(QStringLiteral("dbgProprietarios"));
    PrepararGrade(dbgProprietarios);
    dbgProprietarios->setMaximumHeight(130);
    btnAddProprietario = new QPushButton(QStringLiteral("Adicionar"), conteudo);
    btnAddProprietario->setObjectName(QStringLiteral("btnAddProprietario"));
    btnDeleteProprietario = new QPushButton(QStringLiteral("Excluir"), conteudo);
    btnDeleteProprietario->setObjectName(QStringLiteral("btnDeleteProprietario"));
    auto *botoesProprietarios = new QVBoxLayout;
    botoesProprietarios->addWidget(btnAddProprietario);
    botoesProprietarios->addWidget(btnDeleteProprietario);
    botoesProprietarios->addStretch(1);
    auto *proprietarios = new QHBoxLayout;
    proprietarios->addLayout(FchPets_Campo(QStringLiteral("Proprietarios"), dbgProprietarios), 1);
    proprietarios->addLayout(botoesProprietarios);
    auto *linha2 = new QHBoxLayout;
    linha2->addLayout(esquerda, 1);
    linha2->addLayout(proprietarios, 1);
    v->addLayout(linha2);

    // The vital signs: the period on top, the chart below, filling the rest.
    auto *grupo = new QGroupBox(QStringLiteral("Sinais Vitais"), conteudo);
    grupo->setObjectName(QStringLiteral("gbSinaisVitais"));
    auto *g = new QVBoxLayout(grupo);
    dtpInicio = new TDateEditEx(grupo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(grupo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    auto *periodo = new QHBoxLayout;
    auto *de = new QLabel(QStringLiteral("Periodo de"), grupo);
    de->setBuddy(dtpInicio);
    auto *a = new QLabel(QStringLiteral("a"), grupo);
    a->setBuddy(dtpFim);
    periodo->addWidget(de);
    periodo->addWidget(dtpInicio);
    periodo->addWidget(a);
    periodo->addWidget(dtpFim);
    periodo->addStretch(1);
    g->addLayout(periodo);
    cxgSinais = new TGraficoSinaisVitais(grupo);
    g->addWidget(cxgSinais, 1);
    v->addWidget(grupo, 1);

    // The base's field area stays empty; this content takes the space above the buttons.
    if (auto *pai = qobject_cast<QVBoxLayout *>(lgCabecalho->parentWidget()->layout())) {
        pai->insertWidget(pai->indexOf(lgCabecalho) + 1, conteudo, 1);
        pai->setStretch(pai->count() - 1, 0);
    }
    lgCabecalho->hide();

    btnPrint = new QPushButton(QStringLiteral("Imprimir"), lcBotoes);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setFixedSize(90, 29);
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(barra->indexOf(BtnOk), btnPrint);
    }

    setTabOrder(edtNome, edtEspecie);
    setTabOrder(edtEspecie, edtRaca);
    setTabOrder(edtRaca, cbSexo);
    setTabOrder(cbSexo, edtChip);
    setTabOrder(edtChip, edtNascimento);
    setTabOrder(edtNascimento, edtObito);
    setTabOrder(edtObito, edtPelagem);

    // What opening sets up, before any pet is given.
    cbSexo->SetItems({QStringLiteral("[M] Masculino"), QStringLiteral("[F] Feminino")});
    cbSexo->SetItemIndex(0);
    edtNascimento->SetDate(QDate::currentDate());
    edtObito->SetDate(Datas::ZeroDate());
    const QDate hoje = QDate::currentDate();
    const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
    dtpInicio->SetDate(segunda);
    dtpFim->SetDate(segunda.addDays(6));
    // Only now do the period edits load the chart when they change.
    connect(dtpInicio, &QDateEdit::dateChanged, this, &TfchPets::dtpInicioPropertiesChange);
    connect(dtpFim, &QDateEdit::dateChanged, this, &TfchPets::dtpInicioPropertiesChange);

    connect(btnAddProprietario, &QPushButton::clicked, this, &TfchPets::btnAddProprietarioClick);
    connect(btnDeleteProprietario, &QPushButton::clicked, this, &TfchPets::btnDeleteProprietarioClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfchPets::btnPrintClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchPets::BtnOkClick);
}

TfchPets::~TfchPets()
{
    // The grid lets go of the owners' mirror before the list goes.
    dbgProprietarios->setModel(nullptr);
}

void TfchPets::FormCreate()
{
    TbaseFicha::FormCreate();
}

void TfchPets::Execute(const std::shared_ptr<TObjLst<TPetsDto>> &aLista, TPetsDto *aDto)
{
    if (!aLista) {
        throw EParamError(QStringLiteral("Informe a Lista"));
    }
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    m_novo = !aLista->Contains(aDto);
    fDto = m_novo ? std::unique_ptr<TPetsDto>(aDto) : FchPets_Copia(*aDto);
    State = m_novo ? TDataSetState::dsInsert : TDataSetState::dsEdit;

    edtId->setText(QString::number(fDto->IdPet.Value()));
    edtNome->setText(fDto->Nome.Value());
    edtEspecie->setText(fDto->Especie.Value());
    edtRaca->setText(fDto->Raca.Value());
    cbSexo->SetIndexByCode(fDto->Sexo.Value(), 0);
    // A date the pet lacks shows as in a window just opened: today for the birth, none for the
    // death, so that nothing of a pet shown before is taken for this one's.
    edtNascimento->SetDate(FchPets_TemData(fDto->DtNascimento) ? fDto->DtNascimento.Value() : QDate::currentDate());
    edtObito->SetDate(FchPets_TemData(fDto->DtObito) ? fDto->DtObito.Value() : Datas::ZeroDate());
    edtChip->setText(fDto->Chip.Value());
    edtPelagem->setText(fDto->Pelagem.Value());

    auto proprietarios = std::make_unique<TObjLst<TPetsProprietariosDto>>(true, true);
    ApplyLayout(dbgProprietarios, proprietarios->FDMenTable());
    fListaProprietarios = std::move(proprietarios);
    m_excluidos = std::make_unique<TObjLst<TPetsProprietariosDto>>(true);
    CarregarProprietarios();
    cxgSinais->Carregar({});
    m_mostrado = Editores();
}

QStringList TfchPets::Editores() const
{
    QStringList l{edtNome->text(),
                  edtEspecie->text(),
                  edtRaca->text(),
                  cbSexo->currentText(),
                  edtChip->text(),
                  edtNascimento->date().toString(Qt::ISODate),
                  edtObito->date().toString(Qt::ISODate),
                  edtPelagem->text()};
    if (fListaProprietarios) {
        for (const TPetsProprietariosDto *p : *fListaProprietarios) {
            l << QString::number(p->IdPessoa.Value());
        }
    }
    return l;
}

bool TfchPets::PodeDescartar(const QString &aTitulo)
{
    return PodeDescartarAlteracoes(this, Alterada(), QStringLiteral("do pet"), aTitulo);
}

void TfchPets::CarregarProprietarios()
{
    TPetsProprietariosBlo blo(fConector);
    // The rows are handed over to the screen's own list, which mirrors them.
    blo.SetCreateDataSet(false);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TPetsProprietariosDto> r = blo.SelectBy(QStringLiteral("idPet"), fDto->IdPet.Value());
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fListaProprietarios->Clear();
    for (TPetsProprietariosDto *p : *r.Value) {
        fListaProprietarios->Add(p);
    }
}

void TfchPets::dtpInicioPropertiesChange()
{
    Guard("dtpInicioPropertiesChange", [this] { CarregarSinaisVitais(); });
}

void TfchPets::CarregarSinaisVitais()
{
    if (!fDto || fDto->IdPet.Value() <= 0) {
        return;
    }
    const TReturnList<TSinalVitalLeitura> r =
        TSinaisVitaisPet::Selecionar(fConector, fDto->IdPet.Value(), dtpInicio->date(), dtpFim->date());
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    cxgSinais->Carregar(*r.Value);
}

void TfchPets::btnAddProprietarioClick()
{
    Guard("btnAddProprietarioClick", [this] {
        if (!fDto || !fListaProprietarios) {
            return;
        }
        const QString titulo = QStringLiteral("Lista auxiliar de pessoas");
        PetsBuscar(this, *fConector, titulo, PetsSqlClientes(), ExecutarBusca,
                   [&](TDataSet &q) { AdicionarProprietario(q, titulo); });
    });
}

void TfchPets::AdicionarProprietario(const TDataSet &q, const QString &aTitulo)
{
    const qint32 idPessoa = q.FieldByName(QStringLiteral("ID"))->Value().toInt();
    const QString nome = q.FieldByName(QStringLiteral("Razão Social"))->AsString();
    if (fListaProprietarios->Find(QStringLiteral("IdPessoa"), idPessoa)) {
        ShowMessageBox(nome + QStringLiteral(" já consta como proprietário."), aTitulo, MsgFlags::Error);
        return;
    }
    // A stored link removed in this window comes back as it was: nothing to write.
    if (TPetsProprietariosDto *removido = m_excluidos->Find(QStringLiteral("IdPessoa"), idPessoa)) {
        fListaProprietarios->Add(m_excluidos->Extract(removido));
        return;
    }
    auto *p = new TPetsProprietariosDto;
    fListaProprietarios->Add(p);
    p->IdPet.SetValue(fDto->IdPet.Value());
    p->IdPessoa.SetValue(idPessoa);
    p->RazaoSocial.SetValue(nome);
    p->Contatos.SetValue(q.FieldByName(QStringLiteral("Telefone"))->AsString() + QStringLiteral(" / ") +
                         q.FieldByName(QStringLiteral("Celular"))->AsString());
}

void TfchPets::btnDeleteProprietarioClick()
{
    Guard("btnDeleteProprietarioClick", [this] {
        if (!fListaProprietarios) {
            return;
        }
        TPetsProprietariosDto *p = fListaProprietarios->GetObject();
        if (!p) {
            return;
        }
        if (p->State() == TState::New || p->State() == TState::Insert) {
            fListaProprietarios->Remove(p);
            return;
        }
        // A stored link is deleted only by "Salvar", inside its own transaction.
        m_excluidos->Add(fListaProprietarios->Extract(p));
    });
}

TReturnBoolean TfchPets::ValidarFicha()
{
    TReturnBoolean r;
    r.Clear();
    r.HasError = false;
    m_focoRecusa = nullptr;
    const auto recusar = [&](const QString &mensagem, QWidget *foco) {
        r.Mensage = mensagem;
        m_focoRecusa = foco;
        return r;
    };
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QDate hoje = QDate::currentDate();
    const QDate nascimento = edtNascimento->date();
    if (edtNome->text().isEmpty()) {
        return recusar(QStringLiteral("Informe o nome do pet."), edtNome);
    }
    if (edtNome->text().size() > 50) {
        return recusar(QStringLiteral("O nome do pet deve ter no máximo 50 caracteres."), edtNome);
    }
    // An empty birth date is the zero date, far below the limit.
    const QDate minimo = hoje.addMonths(-1200);
    if (nascimento < minimo) {
        return recusar(QStringLiteral("A data de nascimento esta inferior a ") + minimo.toString(formato),
                       edtNascimento);
    }
    const QDate maximo = hoje.addDays(10);
    if (nascimento > maximo) {
        return recusar(QStringLiteral("A data de nascimento esta superior a ") + maximo.toString(formato),
                       edtNascimento);
    }
    if (!FchPets_Vazia(edtObito) && nascimento > edtObito->date()) {
        return recusar(QStringLiteral("A data de óbito está inferior a data de nascimento"), edtObito);
    }
    if (edtChip->text().size() > 20) {
        return recusar(QStringLiteral("O Id do Chip deve ter no máximo 20 caracteres."), edtChip);
    }
    if (edtPelagem->text().size() > 300) {
        return recusar(QStringLiteral("A descrição da pelagem deve ter no máximo 300 caracteres."), edtPelagem);
    }
    if (fListaProprietarios->IsEmpty() &&
        ShowMessageBox(QStringLiteral("O pet não possui proprietários, deseja continuar?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return recusar(QString(), btnAddProprietario);
    }
    r.Value = true;
    return r;
}

std::unique_ptr<TPetsDto> TfchPets::PetDigitado() const
{
    std::unique_ptr<TPetsDto> pet = FchPets_Copia(*fDto);
    pet->Nome.SetValue(edtNome->text());
    pet->Especie.SetValue(edtEspecie->text());
    pet->Raca.SetValue(edtRaca->text());
    pet->Sexo.SetValue(cbSexo->GetCode().toString());
    pet->Pelagem.SetValue(edtPelagem->text());
    if (!FchPets_Vazia(edtNascimento)) {
        pet->DtNascimento.SetValue(edtNascimento->date());
    }
    if (!FchPets_Vazia(edtObito)) {
        pet->DtObito.SetValue(edtObito->date());
    }
    pet->Chip.SetValue(edtChip->text());
    return pet;
}

void TfchPets::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !fListaProprietarios || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        const TReturnBoolean valida = ValidarFicha();
        if (!valida.Value) {
            if (!valida.Mensage.isEmpty()) {
                ShowMessageBox(valida.Mensage, windowTitle(), MsgFlags::Information);
            }
            if (m_focoRecusa) {
                m_focoRecusa->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        // Everything is written from copies: a failed save leaves the window's objects as they
        // were, so that saving again writes the same statements.
        std::unique_ptr<TPetsDto> pet = PetDigitado();
        InicioGravacao(fConector);
        const auto falhou = [this](const TReturnBoolean &r) {
            if (!r.HasError) {
                return false;
            }
            DesfazGravacao(fConector);
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return true;
        };
        TPetsBlo bloPet(fConector);
        bloPet.SetDto(pet.get());
        if (falhou(bloPet.Post())) {
            return;
        }
        TPetsProprietariosBlo bloProprietario(fConector);
        for (const TPetsProprietariosDto *e : *m_excluidos) {
            std::unique_ptr<TPetsProprietariosDto> link = FchPets_Copia(*e);
            bloProprietario.SetDto(link.get());
            if (falhou(bloProprietario.Delete())) {
                return;
            }
        }
        for (const TPetsProprietariosDto *p : *fListaProprietarios) {
            std::unique_ptr<TPetsProprietariosDto> link = FchPets_Copia(*p);
            link->IdPet.SetValue(pet->IdPet.Value());
            bloProprietario.SetDto(link.get());
            if (falhou(bloProprietario.Post())) {
                return;
            }
        }
        if (!Confirmar(fConector)) {
            return;
        }
        if (const std::shared_ptr<TObjLst<TPetsDto>> lista = fLista.lock()) {
            if (m_novo) {
                lista->Add(pet.release());
            } else if (TPetsDto *naLista = lista->Find(QStringLiteral("IdPet"), pet->IdPet.Value())) {
                FchPets_Copiar(*pet, *naLista);
            }
        }
        m_excluidos->Clear();
        State = TDataSetState::dsBrowse;
        Fechar();
    });
}

void TfchPets::btnPrintClick()
{
    Guard("btnPrintClick", [this] { cxgSinais->Imprimir(windowTitle()); });
}
